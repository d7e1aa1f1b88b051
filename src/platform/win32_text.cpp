// Text and error codes on Windows: UTF-8 to the system's UTF-16 and back,
// and the system's error codes in the player's words.

#include "platform/win32.h"

#include "platform/reasons.h"

// Names come in as UTF-8 and go through to_wide before a wide system call; when it refuses one,
// callers report name_not_text. to_utf8 brings system paths back for messages. A failed call's
// code goes through system_failure to error_text, which prefers the launcher's own wording and
// asks Windows only for the remaining codes.
const char *const name_not_text = "its name is not valid text";

std::string error_text(DWORD error) {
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
    // Windows allocates this buffer and stores its address in text, hence the cast. No arguments
    // are passed, so inserts such as %1 must stay unexpanded.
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
    // Still null when no message was found, which LocalFree accepts.
    LocalFree(text);
    // The system's sentences end in a full stop and a line end.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == '.'))
        utf8.pop_back();
    return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

bool to_wide(const char *utf8, std::wstring &wide) {
    // The -1 counts the closing NUL too: "abc" gives 4 and an empty string 1, so 0 can only mean
    // failure, such as malformed UTF-8.
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (length <= 0)
        return false;
    wide.assign(length, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], length) != length)
        return false;
    wide.resize(length - 1); // the terminating NUL
    return true;
}

// Unlike to_wide this cannot report failure: unpaired surrogates are replaced, and an empty string
// gives size 0 and comes back empty.
std::string to_utf8(const std::wstring &wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], size,
                            nullptr, nullptr);
    return utf8;
}

Failure system_failure(Failure::Step step, const std::string &what, DWORD error) {
    return Failure{step, what, error_text(error)};
}
