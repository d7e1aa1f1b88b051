// Windows implementation of the platform layer: the system services. The
// parts that talk to the toolkit are in win32_toolkit.cpp.

#include "platform/win32.h"
#include "platform/common.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <io.h>
#include <shlobj.h>
#include <string>

// A name that cannot be turned into the system's UTF-16.
static const char *const name_not_text = "its name is not valid text";

// Windows' error code in plain words for the player.
static std::string error_text(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return reason::does_not_exist;
    case ERROR_ACCESS_DENIED:
        return reason::no_permission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program is using it";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return reason::disk_full;
    case ERROR_WRITE_PROTECT:
        return reason::disk_read_only;
    default:
        break;
    }
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        utf8.assign(size > 0 ? size : 0, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], size, nullptr,
                                nullptr);
    }
    LocalFree(text);
    // The system's sentences end in a full stop and a line end.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == '.'))
        utf8.pop_back();
    return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

// The environment block the launcher was started with, for the game.
static std::wstring start_environment;

void platform_prepare_process() {
    // A windowed program has no standard streams unless it is given some,
    // and nothing of the launcher's can take their place; there is no
    // SIGPIPE either. What is left is the environment: the toolkit puts
    // FLTK_SCHEME into it for programs it starts, and the game is not one
    // of those.
    wchar_t *block = GetEnvironmentStringsW();
    if (!block)
        return;
    const wchar_t *end = block;
    while (*end)
        end += wcslen(end) + 1;
    // The closing empty string too.
    start_environment.assign(block, static_cast<std::size_t>(end - block) + 1);
    FreeEnvironmentStringsW(block);
}

void platform_write_error(const std::string &text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

bool platform_file_exists(const char *name) { return _access(name, 0) == 0; }

char platform_path_separator() { return '\\'; }

// Allegro's paths are UTF-8, while the ANSI calls would read the same bytes
// in the player's code page: a profile folder with a non-ASCII letter would
// come out misnamed. Every path is therefore handed to the wide calls. Text
// that is not valid UTF-8 is refused rather than guessed at.
static bool to_wide(const char *utf8, std::wstring &wide) {
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (length <= 0)
        return false;
    wide.assign(length, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], length) != length)
        return false;
    wide.resize(length - 1); // the terminating NUL
    return true;
}

static std::string to_utf8(const std::wstring &wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], size,
                            nullptr, nullptr);
    return utf8;
}

static bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

static bool is_directory(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// How much of the path names a drive or a network share, which can't be
// created: "C:\", "\\server\share\", a leading "\", or nothing.
static std::size_t root_length(const std::wstring &path) {
    if (path.size() >= 2 && path[1] == L':')
        return path.size() > 2 && is_separator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::size_t i = 2;
        for (int component = 0; component < 2; ++component) {
            while (i < path.size() && !is_separator(path[i]))
                ++i;
            if (i < path.size())
                ++i;
        }
        return i;
    }
    return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

bool platform_make_directory(const char *path, ReplaceFailure &failure) {
    std::wstring wide;
    if (!to_wide(path, wide)) {
        failure = {ReplaceFailure::making, path, name_not_text};
        return false;
    }
    // One level at a time, as the system creates them. The new folders
    // inherit the permissions of the player's profile, which already keep
    // other accounts out.
    for (std::size_t start = root_length(wide); start < wide.size();) {
        std::size_t end = start;
        while (end < wide.size() && !is_separator(wide[end]))
            ++end;
        if (end > start) {
            std::wstring level = wide.substr(0, end);
            if (!is_directory(level) && !CreateDirectoryW(level.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                failure = {ReplaceFailure::making, to_utf8(level), error_text(GetLastError())};
                return false;
            }
        }
        start = end + 1;
    }
    if (is_directory(wide))
        return true;
    failure = {ReplaceFailure::making, path, reason::does_not_exist};
    return false;
}

// Windows lets a folder be looked into, or not, as a whole with the files
// in it, and its links to folders are made by administrators: the file is
// what could not be read.
std::string platform_blocked_folder(const char *, std::string &) { return std::string(); }

std::string platform_working_folder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length =
        folder.empty() ? 0 : GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), &folder[0]);
    folder.resize(length < folder.size() ? length : 0);
    return to_utf8(folder);
}

std::string platform_launcher_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : to_utf8(path.substr(0, separator));
}

std::string platform_cannot_start_in(const std::string &folder) {
    std::wstring wide;
    if (!to_wide(folder.c_str(), wide))
        return std::string();
    // Windows keeps a program's working folder in MAX_PATH characters, with
    // a backslash at its end and the closing NUL, and refuses a longer one:
    // a program started from such a folder runs in another (Wine's in its
    // Windows folder), or does not start.
    while (wide.size() > 1 && is_separator(wide.back()))
        wide.pop_back();
    const std::size_t longest = MAX_PATH - 2;
    if (wide.size() <= longest)
        return std::string();
    return "its path is too long for Windows (" + std::to_string(wide.size()) +
           " characters, of at most " + std::to_string(longest) + ")";
}

std::string platform_settings_base_folder(std::string &why) {
    // As Allegro asks for it, but also when it is not there: Allegro then
    // gets nothing.
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr,
                         SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        why = error_text(GetLastError());
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        why = "it is not a folder";
    return to_utf8(folder);
}

// Where the system found the program called name that it could not run:
// beside the launcher, which it looks at first, or else in the working
// folder. Empty when it is in neither.
static std::string program_place(const std::string &name) {
    for (const std::string &folder : {platform_launcher_folder(), platform_working_folder()}) {
        std::wstring path;
        if (!folder.empty() && to_wide((folder + "\\" + name).c_str(), path) &&
            GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return folder + "\\" + name;
    }
    return std::string();
}

Lookup platform_look_up(const std::string &folder, const char *name, std::string &why) {
    std::wstring path;
    if (!to_wide((folder.empty() ? std::string(name) : folder + "\\" + name).c_str(), path)) {
        why = name_not_text;
        return Lookup::blocked;
    }
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Lookup::found;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        // A link whose target is gone is still listed under its own name.
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(path.c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return Lookup::nothing;
        FindClose(search);
        why = "is a link to something that does not exist";
        return Lookup::found;
    }
    why = error == ERROR_ACCESS_DENIED ? reason::may_not_look_into : error_text(error);
    return Lookup::blocked;
}

bool platform_start_program(char *command_line, std::string &why, bool *not_found) {
    // With no application name the system takes the program from the command
    // line and looks for it first beside the launcher, then in the current
    // directory. The game inherits our environment and working directory.
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // The environment as the launcher got it, not as its libraries left it.
    const bool kept = !start_environment.empty();
    if (not_found)
        *not_found = false;
    // The start may write into the command line.
    const std::string name = command_line;
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE,
                        kept ? CREATE_UNICODE_ENVIRONMENT : 0,
                        kept ? &start_environment[0] : nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            if (not_found)
                *not_found = true;
            why = reason::program_not_found;
            break;
        case ERROR_DIRECTORY:
            why = reason::working_folder_gone;
            break;
        case ERROR_ACCESS_DENIED:
            why = "you are not allowed to run it, or it is a folder";
            break;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
            why = reason::cannot_run;
            break;
        default:
            why = error_text(error);
            break;
        }
        // Which file it was, when the system found one.
        const std::string place = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                                          error == ERROR_DIRECTORY
                                      ? std::string()
                                      : program_place(name);
        if (!place.empty())
            why += " (" + place + ")";
        return false;
    }
    // Nobody waits for the game; the handles would only keep its process
    // object alive as long as the launcher.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// A function of a system library that older systems lack, or null.
template <typename Function> static Function system_function(HMODULE library, const char *name) {
    // Through a plain function pointer, which the compiler lets stand for
    // any other kind.
    return library ? reinterpret_cast<Function>(
                         reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
                   : nullptr;
}

void platform_load_libraries_from_system_only() {
    // Whatever is loaded by name from now on (the toolkit's and Allegro's
    // libraries loaded on demand, and those the executable imports late)
    // comes from the system folder. Without this a game folder's d3d9.dll,
    // dinput8.dll or opengl32.dll, often a wrapper meant for the game, would
    // be loaded into the launcher. SetDefaultDllDirectories is in Windows 8
    // and later, and in 7 with its update KB2533623; without it, the working
    // folder at least leaves the search.
    using SetDirectories = BOOL(WINAPI *)(DWORD);
    if (auto set_directories = system_function<SetDirectories>(GetModuleHandleW(L"kernel32.dll"),
                                                               "SetDefaultDllDirectories"))
        if (set_directories(LOAD_LIBRARY_SEARCH_SYSTEM32))
            return;
    SetDllDirectoryW(L"");
}

void platform_keep_system_scaling() {
    // Allegro declares the process aware of the screen's scale, per monitor
    // where it can, which would leave the dialog at its size in pixels. The
    // manifest (res/launcher.manifest) already declares it unaware, which
    // makes Allegro's later declaration fail on the systems that hold a
    // process to its manifest; the same declaration made here, before
    // Allegro's, does so where the manifest alone might not. Whichever comes
    // second is refused, which is the point.
    using SetContext = BOOL(WINAPI *)(DPI_AWARENESS_CONTEXT);
    if (auto set_context = system_function<SetContext>(GetModuleHandleW(L"user32.dll"),
                                                       "SetProcessDpiAwarenessContext")) {
        set_context(DPI_AWARENESS_CONTEXT_UNAWARE); // Windows 10 1703 and later
        return;
    }
    // Windows 8.1, and 10 before 1703. Before 8.1 no call can declare a
    // process unaware: there the manifest is all there is.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    using SetAwareness = HRESULT(WINAPI *)(int);
    if (auto set_awareness = system_function<SetAwareness>(shcore, "SetProcessDpiAwareness"))
        set_awareness(0); // PROCESS_DPI_UNAWARE
    if (shcore)
        FreeLibrary(shcore);
}

HICON launcher_icon() { return LoadIconA(GetModuleHandleA(nullptr), "IDI_ICON"); }

HICON launcher_small_icon() {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "IDI_ICON", IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

// The text as a text-mode writer puts it on the disk here, every line end
// a CR LF: what the game and Windows editors expect.
static std::string with_crlf_line_ends(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// How long reading or replacing a file keeps trying while another program
// has it open: a virus scanner, a sync tool or a backup mostly lets go
// within a moment, and build tools and editors wait as long for them.
static const ULONGLONG patience_ms = 2000;

static bool in_use(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Whether another program has the file at path open. Windows refuses to
// replace a file that is open without leave to delete it as a denied
// access, the same error as a real lack of permission; only an attempt to
// open the file for oneself alone tells the two apart.
static bool open_elsewhere(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Puts the complete new file in place of target. An old file is replaced
// with ReplaceFileW, which keeps what the player or Windows set on it: its
// security descriptor (who may read or change it), its attributes (hidden,
// not indexed) and its creation time; MoveFileExW would give the new file
// the folder's defaults instead. The old file goes to backup's name on the
// way, so that a replace that stops half-way can put it back; it is removed
// once the new one is in place (a program holding it open with leave to
// delete it keeps its name until it lets go). A first file is moved into
// place, and returns only once the change is on the disk. False with
// GetLastError() telling why, target then as it was, unless stranded: the
// old file could not be put back, and is under backup's name.
static bool put_in_place(const std::wstring &replacement, const std::wstring &target,
                         const std::wstring *backup, bool &stranded) {
    stranded = false;
    if (!backup)
        return MoveFileExW(replacement.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    // A descriptor or attributes the player may not set (on a network share)
    // do not stop the save.
    if (ReplaceFileW(target.c_str(), replacement.c_str(), backup->c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr)) {
        DeleteFileW(backup->c_str());
        return true;
    }
    const DWORD error = GetLastError();
    // The old file went to the backup's name, and the new one could not
    // take its place: the old one goes back.
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(backup->c_str()) != INVALID_FILE_ATTRIBUTES)
        stranded = !MoveFileExW(backup->c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    SetLastError(error);
    return false;
}

// Links to files need an administrator's rights on Windows and are unheard
// of for settings, and the player's profile folder already keeps other
// accounts out: the path is taken as it stands.
bool platform_replace_file(const char *path, const std::string &contents, ReplaceFailure &failure) {
    std::wstring target;
    if (!to_wide(path, target)) {
        failure = {ReplaceFailure::replacing, std::string(), name_not_text};
        return false;
    }
    // A file marked read-only is one the player wants kept as it is.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        failure = {ReplaceFailure::replacing, std::string(), reason::is_a_folder};
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        failure = {ReplaceFailure::replacing, std::string(), reason::read_only};
        return false;
    }

    const std::string utf8_path = path;
    const std::string::size_type separator = utf8_path.find_last_of("\\/");
    const std::string folder =
        separator == std::string::npos ? "." : utf8_path.substr(0, separator + 1);
    const std::string name =
        separator == std::string::npos ? utf8_path : utf8_path.substr(separator + 1);
    remove_abandoned_temporaries(folder, name);

    // Made here and now: a name that is taken, whatever it is, is not used.
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 10 && file == INVALID_HANDLE_VALUE &&
                          (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
         ++attempt) {
        if (!to_wide(
                (utf8_path.substr(0, utf8_path.size() - name.size()) + temporary_name_for(name))
                    .c_str(),
                temporary))
            break;
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE) {
        failure = {ReplaceFailure::creating, std::string(), error_text(error)};
        return false;
    }
    const auto fail = [&](ReplaceFailure::Step step, DWORD code) {
        failure = {step, std::string(), error_text(code)};
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return false;
    };

    const std::string text = with_crlf_line_ends(contents);
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return fail(ReplaceFailure::writing, GetLastError());
    if (written != text.size())
        return fail(ReplaceFailure::writing, ERROR_DISK_FULL);
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    if (!FlushFileBuffers(file))
        return fail(ReplaceFailure::writing, GetLastError());
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;

    // A program that has either file open (a virus scanner looking at the
    // new one, a sync tool or a backup reading the old one) is waited out
    // for a moment before the player is told.
    // The old file's name on the way is no temporary's (".old", not
    // ".tmp"): were it ever left, it would hold the player's settings, and
    // nothing tidies it away.
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    std::string backup_name = temporary_name_for(name);
    backup_name.replace(backup_name.size() - 4, 4, ".old");
    const std::string backup_path =
        utf8_path.substr(0, utf8_path.size() - name.size()) + backup_name;
    std::wstring backup;
    if (existed && !to_wide(backup_path.c_str(), backup))
        return fail(ReplaceFailure::replacing, ERROR_INVALID_NAME);
    const ULONGLONG give_up = GetTickCount64() + patience_ms;
    for (;;) {
        bool stranded = false;
        if (put_in_place(temporary, target, existed ? &backup : nullptr, stranded))
            return true;
        const DWORD error = GetLastError();
        if (stranded) {
            fail(ReplaceFailure::replacing, error);
            failure.why += "; the settings it held are now in " + backup_path;
            return false;
        }
        const bool held =
            in_use(error) ||
            ((error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED) &&
             (open_elsewhere(target) || open_elsewhere(temporary)));
        if (!held || GetTickCount64() >= give_up)
            return fail(ReplaceFailure::replacing, held ? ERROR_SHARING_VIOLATION : error);
        Sleep(50);
    }
}

FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why) {
    std::wstring wide;
    if (!to_wide(path, wide)) {
        why = name_not_text;
        return FileRead::failed;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileRead::missing;
        why = error_text(error);
        return FileRead::failed;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        why = reason::is_a_folder;
        return FileRead::failed;
    }
    // A program that lets nobody else read the file is waited out for a
    // moment, as when replacing it.
    const ULONGLONG give_up = GetTickCount64() + patience_ms;
    HANDLE file;
    while ((file = CreateFileW(
                wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE &&
           in_use(GetLastError()) && GetTickCount64() < give_up)
        Sleep(50);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileRead::missing;
        why = error == ERROR_ACCESS_DENIED ? reason::may_not_read : error_text(error);
        return FileRead::failed;
    }
    FileRead result = FileRead::failed;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK)
        why = reason::not_a_plain_file;
    else if (!GetFileSizeEx(file, &size))
        why = error_text(GetLastError());
    else
        result = read_whole_file(
            static_cast<std::size_t>(std::min<unsigned long long>(size.QuadPart, limit + 1ULL)),
            limit, contents, why, [&](char *buffer, std::size_t room) -> long long {
                DWORD n = 0;
                if (!ReadFile(file, buffer, static_cast<DWORD>(room), &n, nullptr)) {
                    why = error_text(GetLastError());
                    return -1;
                }
                return n;
            });
    CloseHandle(file);
    return result;
}
