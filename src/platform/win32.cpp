// Windows implementation of the platform layer: the system services. The
// parts that talk to the toolkit are in win32_toolkit.cpp.

#include "platform/win32.h"
#include "platform/platform.h"

#include <io.h>
#include <string>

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

bool platform_start_program(char *command_line) {
    // With no application name the system takes the program from the command
    // line and looks for it first beside the launcher, then in the current
    // directory. The game inherits our environment and working directory.
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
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

bool platform_replace_file(const char *temp_name, const char *target) {
    std::wstring from, to;
    if (!to_wide(temp_name, from) || !to_wide(target, to))
        return false;

    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    HANDLE file = CreateFileW(from.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    if (!flushed)
        return false;

    // rename() refuses to overwrite an existing file here; this swaps the
    // name over in one step and returns only once the change is on disk.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
