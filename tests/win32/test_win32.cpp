// The Windows platform layer against a real temporary directory, real child
// processes and this program's own resources. Built with the launcher's
// resource script; runs on Windows or under Wine.

#include "platform/files.h"
#include "platform/process.h"
#include "platform/win32.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string &utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &text[0], n);
    text.resize(n - 1);
    return text;
}

std::string utf8(const std::wstring &wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr);
    text.resize(n - 1);
    return text;
}

// Files are read and written by their wide names and in binary, so that
// neither a code page nor a line-end translation can blur what is checked.
std::string slurp(const std::wstring &path) {
    std::string text;
    if (FILE *in = _wfopen(path.c_str(), L"rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            text.append(buf, n);
        std::fclose(in);
    }
    return text;
}

void write_file(const std::wstring &path, const std::string &text) {
    FILE *out = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(out, nullptr) << utf8(path);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

bool is_directory(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_tree(const std::wstring &path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path + L"\\" + name);
            else
                DeleteFileW((path + L"\\" + name).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// The directory holding this test program, with a trailing backslash.
std::wstring own_directory() {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    return path.substr(0, path.rfind(L'\\') + 1);
}

// Waits for a file that a child process writes, without failing on time: a
// child that never writes it fails the test through its content instead.
std::string wait_for(const std::wstring &path) {
    for (int i = 0; i < 600 && !exists(path); ++i)
        Sleep(100);
    return slurp(path);
}

class Win32Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        static int serial = 0;
        dir = std::wstring(temp) + L"launcher-win32-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(++serial);
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
        // The long form, as a child reports its working directory.
        wchar_t long_name[MAX_PATH];
        DWORD n = GetLongPathNameW(dir.c_str(), long_name, MAX_PATH);
        ASSERT_GT(n, 0u);
        dir.assign(long_name, n);

        wchar_t cwd[MAX_PATH];
        ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, cwd), 0u);
        old_cwd = cwd;
        ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
    }
    void TearDown() override {
        ASSERT_TRUE(SetCurrentDirectoryW(old_cwd.c_str()));
        remove_tree(dir);
    }
    std::wstring dir, old_cwd;
};

TEST_F(Win32Platform, ExistenceTestLooksInTheWorkingDirectory) {
    write_file(L"Gladmere.exe", "");
    ASSERT_TRUE(CreateDirectoryW(L"folder", nullptr));
    const struct {
        const char *name;
        bool exists;
    } cases[] = {{"Gladmere.exe", true},
                 {"folder", true},
                 {"gladmere.exe", true},
                 {"GladmereDemo.exe", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(platform_file_exists(c.name), c.exists) << c.name;
}

TEST_F(Win32Platform, DirectoryCreationMakesMissingParentsUnderTheirWideNames) {
    const std::string sep(1, platform_path_separator());
    EXPECT_EQ(sep, "\\");
    const std::string base = utf8(dir) + sep;
    // Each path and the folders that must exist afterwards, below the test's
    // directory. The accented name arrives as UTF-8, as Allegro gives it.
    const struct {
        std::string path;
        std::vector<std::wstring> levels;
    } cases[] = {
        {base + "AppData" + sep + "Roaming" + sep + "Tallowick" + sep + "Ğlädmêre" + sep,
         {L"AppData", L"AppData\\Roaming\\Tallowick", L"AppData\\Roaming\\Tallowick\\Ğlädmêre"}},
        {base + "Tallowick" + sep + "Gladmere", {L"Tallowick", L"Tallowick\\Gladmere"}},
        {base + "mixed/forward\\slashes/", {L"mixed", L"mixed\\forward\\slashes"}},
        {"relative" + sep + "Gladmere" + sep, {L"relative", L"relative\\Gladmere"}},
    };
    Failure failure;
    for (const auto &c : cases) {
        EXPECT_TRUE(platform_make_directory(c.path.c_str(), failure)) << c.path;
        for (const auto &level : c.levels)
            EXPECT_TRUE(is_directory(dir + L"\\" + level)) << utf8(level);
        // Already there: nothing to do, still a success.
        EXPECT_TRUE(platform_make_directory(c.path.c_str(), failure)) << c.path;
    }

    // The accented folder is the only one beside its siblings' parent: no
    // second folder under a name mangled through the ANSI code page.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((dir + L"\\AppData\\Roaming\\Tallowick\\*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
        if (std::wstring(entry.cFileName) != L"." && std::wstring(entry.cFileName) != L"..")
            names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Ğlädmêre"});

    // Blocked by a plain file on the way, or not UTF-8: reported, nothing
    // created.
    write_file(L"plain", "");
    EXPECT_FALSE(platform_make_directory((base + "plain" + sep + "sub" + sep).c_str(), failure));
    EXPECT_EQ(failure.step, Failure::making);
    EXPECT_FALSE(is_directory(dir + L"\\plain\\sub"));
    EXPECT_FALSE(platform_make_directory((base + "bad\xff" + sep).c_str(), failure));
}

// The names in folder, sorted.
std::vector<std::wstring> entries_of(const std::wstring &folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Win32Platform, ReplacePutsTheNewTextInPlaceWithWindowsLineEnds) {
    const std::string old_text = "[gfx]\r\nfullscreen=true\r\n";
    for (const char *folder : {"Gladmere", "Ğlädmêre"}) {
        for (bool target_exists : {true, false}) {
            const std::wstring wfolder = dir + L"\\" + wide(folder) + (target_exists ? L"1" : L"0");
            ASSERT_TRUE(CreateDirectoryW(wfolder.c_str(), nullptr));
            const std::wstring target = wfolder + L"\\config.ini";
            if (target_exists)
                write_file(target, old_text);

            const std::string label =
                std::string(folder) + (target_exists ? " over a file" : " over none");
            Failure failure;
            EXPECT_TRUE(platform_replace_file(utf8(target).c_str(),
                                              "[gfx]\nfullscreen=false\nlanguage=a\rb\n", failure))
                << label << ": " << failure.why;
            // As a text-mode writer leaves them: every line end a CR LF, a
            // lone CR as it was.
            EXPECT_EQ(slurp(target), "[gfx]\r\nfullscreen=false\r\nlanguage=a\rb\r\n") << label;
            EXPECT_EQ(entries_of(wfolder), std::vector<std::wstring>{L"config.ini"}) << label;
        }
    }
}

// The security descriptor of a file, as text, without what Windows adds
// by itself to any file made in the folder.
std::wstring access_of(const std::wstring &path) {
    DWORD size = 0;
    const SECURITY_INFORMATION which = DACL_SECURITY_INFORMATION;
    GetFileSecurityW(path.c_str(), which, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    if (!size || !GetFileSecurityW(path.c_str(), which, descriptor.data(), size, &size))
        return L"(none)";
    wchar_t *text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              which, &text, nullptr))
        return L"(unreadable)";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// What the player or Windows set on the file replaced stays on the new one:
// its attributes and who may read or change it.
TEST_F(Win32Platform, ReplaceKeepsTheOldFilesAttributesAndAccess) {
    const std::wstring target = dir + L"\\config.ini";
    write_file(target, "old\r\n");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    // The player may do anything with it, everyone else only read it.
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD size = sizeof user;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
    CloseHandle(token);
    wchar_t *player = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(user)->User.Sid, &player));
    const std::wstring rules = L"D:P(A;;FA;;;" + std::wstring(player) + L")(A;;FR;;;WD)";
    LocalFree(player);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    ASSERT_TRUE(SetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, descriptor));
    LocalFree(descriptor);
    const std::wstring access = access_of(target);

    Failure failure;
    EXPECT_TRUE(platform_replace_file(utf8(target).c_str(), "new\n", failure)) << failure.why;
    EXPECT_EQ(slurp(target), "new\r\n");
    // Neither the new file's name nor the old one's on the way is left.
    EXPECT_EQ(entries_of(dir), std::vector<std::wstring>{L"config.ini"});

    // Wine keeps neither: its ReplaceFileW drops the hidden attribute, it
    // does not store "not indexed" at all, and it makes a file's access
    // from its Unix permissions, whatever was set.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "under Wine: that the attributes and access stay is for Windows to show";
    EXPECT_EQ(GetFileAttributesW(target.c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    EXPECT_EQ(access_of(target), access);
}

TEST_F(Win32Platform, FailedReplaceLeavesTheOldFileAloneAndSaysWhy) {
    const std::wstring target = dir + L"\\config.ini";
    write_file(target, "old\r\n");

    // The old file held open, for longer than the replace waits, by a
    // program that lets nobody delete it, as an editor or a backup might:
    // Windows calls that a denied access, the player is told what it is.
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Failure failure;
    EXPECT_FALSE(platform_replace_file(utf8(target).c_str(), "new\n", failure));
    CloseHandle(held);
    EXPECT_EQ(failure.step, Failure::replacing);
    EXPECT_EQ(failure.why, "another program is using it");
    EXPECT_EQ(slurp(target), "old\r\n");
    EXPECT_EQ(entries_of(dir), std::vector<std::wstring>{L"config.ini"});

    // Marked read-only by the player: refused, whoever may write there.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    failure = Failure();
    EXPECT_FALSE(platform_replace_file(utf8(target).c_str(), "new\n", failure));
    EXPECT_EQ(failure.step, Failure::replacing);
    EXPECT_EQ(failure.why, "it is read-only");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(slurp(target), "old\r\n");

    // Its folder gone: nothing made anywhere.
    failure = Failure();
    EXPECT_FALSE(
        platform_replace_file(utf8(dir + L"\\gone\\config.ini").c_str(), "new\n", failure));
    EXPECT_EQ(failure.step, Failure::creating);
    EXPECT_EQ(failure.why, "it does not exist");
    EXPECT_EQ(entries_of(dir), std::vector<std::wstring>{L"config.ini"});
}

TEST_F(Win32Platform, ReadingTakesOnlyPlainFilesUpToTheLimit) {
    const std::wstring folder = dir + L"\\Zoë Łódź 日本";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    write_file(folder + L"\\config.ini", "[gfx]\r\n");
    write_file(folder + L"\\big.ini", std::string(101, 'x'));
    const struct {
        std::wstring path;
        Status result;
        std::string contents;
        const char *why; // nullptr: whatever the system says
    } cases[] = {
        {folder + L"\\config.ini", Status::okay, "[gfx]\r\n", ""},
        {folder + L"\\absent.ini", Status::not_found, "", ""},
        {folder + L"\\absent\\config.ini", Status::not_found, "", ""},
        {folder, Status::failed, "", "it is a folder, not a file"},
        {folder + L"\\big.ini", Status::failed, "", "it is larger than 100 bytes"},
        {L"\\\\.\\NUL", Status::failed, "", nullptr},
    };
    for (const auto &c : cases) {
        std::string contents = "left over";
        Failure failure;
        EXPECT_EQ(platform_read_file(utf8(c.path).c_str(), 100, contents, failure), c.result)
            << utf8(c.path);
        if (c.result == Status::okay) {
            EXPECT_EQ(contents, c.contents);
        }
        if (c.result == Status::failed) {
            EXPECT_EQ(failure.why, c.why ? c.why : failure.why) << utf8(c.path);
            EXPECT_FALSE(failure.why.empty()) << utf8(c.path);
        }
    }
}

TEST(Win32Resources, IconIsFoundUnderItsNameWithAnImageForEachSize) {
    HICON icon = launcher_icon();
    ASSERT_NE(icon, nullptr);
    DestroyIcon(icon);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "IDI_NOT_THERE"), nullptr);

    // The icon group as stored: 16, 32, 48 and 256 pixels (stored as 0), all
    // with 32 bits per pixel.
    HRSRC found = FindResourceA(nullptr, "IDI_ICON", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(found, nullptr);
    const BYTE *group = static_cast<const BYTE *>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    auto word = [&](int offset) { return group[offset] | group[offset + 1] << 8; };
    EXPECT_EQ(word(2), 1); // icon
    ASSERT_EQ(word(4), 4); // images
    const int stored[] = {16, 32, 48, 0};
    for (int i = 0; i < 4; ++i) {
        const int entry = 6 + 14 * i; // a group entry is 14 bytes
        EXPECT_EQ(group[entry], stored[i]);
        EXPECT_EQ(group[entry + 1], stored[i]);
        EXPECT_EQ(word(entry + 6), 32);
    }

    // And the system decodes each at its size, the 256-pixel PNG included.
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        HICON image = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), "IDI_ICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(image, nullptr);
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(image, &info));
        BITMAP colour;
        ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(image);
    }

    // The title bar's icon at the system's small size.
    HICON title_bar = launcher_small_icon();
    ASSERT_NE(title_bar, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(title_bar, &info));
    BITMAP colour;
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXSMICON));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(Win32Resources, ManifestLeavesScalingToTheSystemAndNamesTheSupportedVersions) {
    // The settings as the system's loader took them from this program's
    // manifest, which is the launcher's.
    auto setting = [](const wchar_t *space, const wchar_t *name) {
        wchar_t value[64] = L"";
        SIZE_T written = 0;
        return QueryActCtxSettingsW(0, nullptr, space, name, value, 64, &written)
                   ? utf8(value)
                   : std::string("(none)");
    };
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              "false");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              "unaware");

    // Vista, 7, 8, 8.1 and 10/11, in the manifest as embedded.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const std::string manifest(
        static_cast<const char *>(LockResource(LoadResource(nullptr, found))),
        SizeofResource(nullptr, found));
    for (const char *id :
         {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
          "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
          "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + id + "}\"/>"),
                  std::string::npos)
            << id;
}

// The stand-in game, built beside this program.
std::wstring recorder() { return own_directory() + L"recorder.exe"; }

TEST_F(Win32Platform, StartedGameInheritsEnvironmentAndDirectoryNoHandlesAndIsNotWaitedFor) {
    ASSERT_TRUE(CopyFileW(recorder().c_str(), L"Gladmere.exe", FALSE));
    ASSERT_FALSE(exists(own_directory() + L"Gladmere.exe"));
    SetEnvironmentVariableA("LAUNCHER_TEST_MARKER", "inherited");
    // An inheritable handle, named to the child so it can look for it.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    write_file(L"leak-marker", "");
    HANDLE leaky = CreateFileW(L"leak-marker", GENERIC_READ, FILE_SHARE_READ, &inheritable,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(leaky, INVALID_HANDLE_VALUE);
    char handle_text[32];
    std::snprintf(handle_text, sizeof handle_text, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(leaky)));
    SetEnvironmentVariableA("LAUNCHER_TEST_HANDLE", handle_text);

    char command_line[1000] = "Gladmere.exe";
    Failure failure;
    EXPECT_TRUE(platform_start_program(command_line, failure)) << failure.why;
    // Only now may the game go on: had the start waited for it, the game
    // would have given up waiting for this file and said so.
    write_file(L"go", "");
    SetEnvironmentVariableA("LAUNCHER_TEST_MARKER", nullptr);
    SetEnvironmentVariableA("LAUNCHER_TEST_HANDLE", nullptr);

    std::string record = wait_for(L"record");
    CloseHandle(leaky);
    EXPECT_NE(record.find("exe=" + utf8(dir) + "\\Gladmere.exe\n"), std::string::npos) << record;
    EXPECT_NE(record.find("cwd=" + utf8(dir) + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("marker=inherited\n"), std::string::npos) << record;
    EXPECT_NE(record.find("args=0\n"), std::string::npos) << record;
    EXPECT_NE(record.find("waited=no\n"), std::string::npos) << record;
    EXPECT_NE(record.find("leaked=no\n"), std::string::npos) << record;
}

TEST_F(Win32Platform, LauncherOwnDirectoryIsSearchedBeforeTheWorkingDirectory) {
    // A name unique to this run, so that parallel runs don't collide.
    const std::wstring name = L"platform-probe-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring beside = own_directory() + name;
    ASSERT_TRUE(CopyFileW(recorder().c_str(), beside.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(recorder().c_str(), name.c_str(), FALSE));
    write_file(L"go", "");

    std::string command_line = utf8(name);
    Failure failure;
    EXPECT_TRUE(platform_start_program(&command_line[0], failure)) << failure.why;
    std::string record = wait_for(L"record");
    EXPECT_NE(record.find("exe=" + utf8(beside) + "\n"), std::string::npos) << record;
    // Its image stays locked while it runs; try until it has gone.
    for (int i = 0; i < 600 && !DeleteFileW(beside.c_str()); ++i)
        Sleep(100);
    EXPECT_FALSE(exists(beside));
    DeleteFileW(L"record");

    // Not beside the launcher: the working directory's copy runs.
    command_line = utf8(name);
    EXPECT_TRUE(platform_start_program(&command_line[0], failure)) << failure.why;
    record = wait_for(L"record");
    EXPECT_NE(record.find("exe=" + utf8(dir) + "\\" + utf8(name) + "\n"), std::string::npos)
        << record;
}

// Windows keeps a working folder in MAX_PATH characters with a backslash at
// its end: 258 characters of path at most.
TEST(Win32Folders, FolderTooLongToStartInIsSaidSo) {
    const std::string base = "C:\\Games\\";
    const auto folder = [&](std::size_t length) {
        return base + std::string(length - base.size(), 'x');
    };
    const struct {
        std::string folder;
        std::string why;
    } cases[] = {
        {"C:\\Games", ""},
        {folder(258), ""},
        {folder(258) + "\\", ""},
        {folder(259), "its path is too long for Windows (259 characters, of at most 258)"},
        {folder(300) + "\\", "its path is too long for Windows (300 characters, of at most 258)"},
        // Counted as Windows counts them, not in UTF-8's bytes.
        {base + std::string(100, 'x') + "\\" +
             [] {
                 std::string letters;
                 for (int i = 0; i < 147; ++i)
                     letters += "ü";
                 return letters;
             }(),
         ""},
    };
    for (const auto &c : cases) {
        Failure failure;
        EXPECT_EQ(platform_can_start_in(c.folder, failure), c.why.empty()) << c.folder.size();
        EXPECT_EQ(failure.why, c.why) << c.folder.size();
    }
}

TEST_F(Win32Platform, GameThatCannotStartIsReportedWithTheReason) {
    write_file(L"NotAProgram.exe", "just text\r\n");
    ASSERT_TRUE(CreateDirectoryW(L"Folder.exe", nullptr));
    // not_found: 1 when nothing of that name was found, 0 when something
    // was, -1 either.
    const struct {
        const char *name;
        const char *why;
        int not_found;
    } cases[] = {
        {"GladmereDemo.exe",
         "it is neither beside the launcher nor in the folder the launcher was started from", 1},
        {"NotAProgram.exe", "it is not a program this system can run", 0},
        // Windows refuses a folder as access denied, Wine as not found.
        {"Folder.exe", nullptr, -1},
    };
    for (const auto &c : cases) {
        char command_line[1000];
        std::snprintf(command_line, sizeof command_line, "%s", c.name);
        Failure failure;
        EXPECT_FALSE(platform_start_program(command_line, failure)) << c.name;
        // Something found is named with its place.
        const std::string place = c.not_found == 0 ? " (" + utf8(dir) + "\\" + c.name + ")" : "";
        EXPECT_EQ(failure.why, c.why ? c.why + place : failure.why) << c.name;
        if (c.not_found >= 0) {
            EXPECT_EQ(failure.step == Failure::finding, c.not_found == 1) << c.name;
        }
        EXPECT_FALSE(failure.why.empty()) << c.name;
    }
}

} // namespace
