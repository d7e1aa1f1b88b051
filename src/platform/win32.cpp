// Windows implementation of the platform layer: the system services. The
// parts that talk to the toolkit are in win32_toolkit.cpp.

#include "platform/win32.h"
#include "platform/common.h"
#include "platform/platform.h"

#include <algorithm>
#include <io.h>
#include <string>

// Windows' error code in plain words for the player.
static std::string error_text(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "it does not exist";
    case ERROR_ACCESS_DENIED:
        return "you do not have permission";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program is using it";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "the disk is full";
    case ERROR_WRITE_PROTECT:
        return "the disk is read-only";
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

bool platform_make_directory(const char *path) {
    std::wstring wide;
    if (!to_wide(path, wide))
        return false;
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
                GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
        start = end + 1;
    }
    return is_directory(wide);
}

bool platform_start_program(char *command_line, std::string &why) {
    // With no application name the system takes the program from the command
    // line and looks for it first beside the launcher, then in the current
    // directory. The game inherits our environment and working directory.
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            why = "it is neither beside the launcher nor in the folder the launcher was started "
                  "from";
            break;
        case ERROR_DIRECTORY:
            why = "the folder the launcher was started from no longer exists";
            break;
        case ERROR_ACCESS_DENIED:
            why = "you are not allowed to run it, or it is a folder";
            break;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
            why = "it is not a program this system can run";
            break;
        default:
            why = error_text(error);
            break;
        }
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

bool platform_replace_file(const char *temp_name, const char *target, std::string &why) {
    std::wstring from, to;
    if (!to_wide(temp_name, from) || !to_wide(target, to)) {
        why = "its name is not valid text";
        return false;
    }
    // A file marked read-only is one the player wants kept as it is.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is a folder, not a file";
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        why = "it is read-only";
        return false;
    }

    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    HANDLE file = CreateFileW(from.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = error_text(GetLastError());
        return false;
    }
    const bool flushed = FlushFileBuffers(file) != 0;
    const DWORD flush_error = GetLastError();
    CloseHandle(file);
    if (!flushed) {
        why = error_text(flush_error);
        return false;
    }

    // rename() refuses to overwrite an existing file here; this swaps the
    // name over in one step and returns only once the change is on disk.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = error_text(GetLastError());
        return false;
    }
    return true;
}

FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why) {
    std::wstring wide;
    if (!to_wide(path, wide)) {
        why = "its name is not valid text";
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
        why = "it is a folder, not a file";
        return FileRead::failed;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileRead::missing;
        why = error == ERROR_ACCESS_DENIED ? "you are not allowed to read it" : error_text(error);
        return FileRead::failed;
    }
    FileRead result = FileRead::failed;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK)
        why = "it is not a plain file";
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

// Links to files need an administrator's rights on Windows and are unheard
// of for settings; the path is taken as it stands.
std::string platform_resolve_links(const char *path) { return path; }
