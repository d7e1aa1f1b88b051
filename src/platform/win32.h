// Shared by the Windows files of the platform layer and their tests.
#pragma once

#include "platform/failure.h"

#include <string>
#include <windows.h>

// ---------------------------------------------------------------------------
// Text and error codes (win32_text.cpp)

// Why a name that cannot be turned into the system's UTF-16 is refused.
extern const char *const name_not_text;

// Allegro's paths are UTF-8, while the ANSI calls would read the same bytes
// in the player's code page: a profile folder with a non-ASCII letter would
// come out misnamed. Every path is therefore handed to the wide calls. Text
// that is not valid UTF-8 is refused (false) rather than guessed at.
bool to_wide(const char *utf8, std::wstring &wide);
std::string to_utf8(const std::wstring &wide);

// Windows' error code in plain words for the player.
std::string error_text(DWORD error);

// The one constructor from Windows' error code.
Failure system_failure(Failure::Step step, const std::string &what, DWORD error);

inline bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A function of a system library that older systems lack, or null.
template <typename Function> Function system_function(HMODULE library, const char *name) {
    // Through a plain function pointer, which the compiler lets stand for
    // any other kind.
    return library ? reinterpret_cast<Function>(
                         reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
                   : nullptr;
}

// ---------------------------------------------------------------------------
// Icons (win32_icons.cpp)

// The launcher's icon from its own executable's resources, or a null handle
// when the executable carries none.
HICON launcher_icon();

// The same icon at the system's small size (the title bar's), taken from the
// image drawn for that size rather than the big one shrunk.
HICON launcher_small_icon();
