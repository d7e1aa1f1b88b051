// The launcher's process on Windows: its start-up, where it was started
// from, and finding and starting the game.

#include "platform/process.h"

#include "platform/reasons.h"
#include "platform/win32.h"

#include <cstdio>
#include <cwchar>
#include <string>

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

bool platform_can_start_in(const std::string &folder, Failure &failure) {
    std::wstring wide;
    if (!to_wide(folder.c_str(), wide))
        return true;
    // Windows keeps a program's working folder in MAX_PATH characters, with
    // a backslash at its end and the closing NUL, and refuses a longer one:
    // a program started from such a folder runs in another (Wine's in its
    // Windows folder), or does not start.
    while (wide.size() > 1 && is_separator(wide.back()))
        wide.pop_back();
    const std::size_t longest = MAX_PATH - 2;
    if (wide.size() <= longest)
        return true;
    failure = {Failure::starting, folder,
               "its path is too long for Windows (" + std::to_string(wide.size()) +
                   " characters, of at most " + std::to_string(longest) + ")"};
    return false;
}

Status platform_look_up(const std::string &folder, const char *name, std::string &note,
                        Failure &failure) {
    std::wstring path;
    if (!to_wide((folder.empty() ? std::string(name) : folder + "\\" + name).c_str(), path)) {
        failure = {Failure::entering, folder, name_not_text};
        return Status::failed;
    }
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Status::okay;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        // A link whose target is gone is still listed under its own name.
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(path.c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return Status::not_found;
        FindClose(search);
        note = "is a link to something that does not exist";
        return Status::okay;
    }
    failure = error == ERROR_ACCESS_DENIED
                  ? Failure{Failure::entering, folder, reason::may_not_look_into}
                  : system_failure(Failure::entering, folder, error);
    return Status::failed;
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

bool platform_start_program(char *command_line, Failure &failure) {
    // With no application name the system takes the program from the command
    // line and looks for it first beside the launcher, then in the current
    // directory. The game inherits our environment and working directory.
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // The environment as the launcher got it, not as its libraries left it.
    const bool kept = !start_environment.empty();
    // The start may write into the command line.
    const std::string name = command_line;
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE,
                        kept ? CREATE_UNICODE_ENVIRONMENT : 0,
                        kept ? &start_environment[0] : nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        failure = {Failure::starting, std::string(), std::string()};
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            failure.step = Failure::finding;
            failure.why = reason::program_not_found;
            break;
        case ERROR_DIRECTORY:
            failure.why = reason::working_folder_gone;
            break;
        case ERROR_ACCESS_DENIED:
            failure.why = "you are not allowed to run it, or it is a folder";
            break;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
            failure.why = reason::cannot_run;
            break;
        default:
            failure.why = error_text(error);
            break;
        }
        // Which file it was, when the system found one.
        if (failure.step == Failure::starting && error != ERROR_DIRECTORY) {
            failure.what = program_place(name);
            if (!failure.what.empty())
                failure.why += " (" + failure.what + ")";
        }
        return false;
    }
    // Nobody waits for the game; the handles would only keep its process
    // object alive as long as the launcher.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
