// A stand-in game for the Windows platform tests, a windowed program as the
// game is (a console one would have Wine's console write its settings to
// the registry, now and then, as if the launcher had). Once told to go on
// (a file "go" in its working directory), it records how it was started in a file
// "record" there: its own path, its working directory, two variables of its
// environment, its arguments, whether it had to give up waiting, and whether
// a handle of its parent reached it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static std::string utf8(const std::wstring &wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr);
    text.resize(n > 0 ? n - 1 : 0);
    return text;
}

// The parent names one of its inheritable handles in an environment
// variable; it reaches us only if handles were inherited.
static bool parent_handle_leaked() {
    char value[32];
    if (!GetEnvironmentVariableA("LAUNCHER_TEST_HANDLE", value, sizeof value))
        return false;
    HANDLE handle = reinterpret_cast<HANDLE>(std::strtoull(value, nullptr, 16));
    wchar_t path[MAX_PATH];
    DWORD n = GetFinalPathNameByHandleW(handle, path, MAX_PATH, 0);
    return n > 0 && n < MAX_PATH && std::wstring(path).find(L"leak-marker") != std::wstring::npos;
}

int main(int argc, char **) {
    bool waited = true;
    // Longer than a launcher is given to end after starting it: one that
    // waited for its game fails the test by not ending.
    for (int i = 0; i < 600; ++i) {
        if (GetFileAttributesW(L"go") != INVALID_FILE_ATTRIBUTES) {
            waited = false;
            break;
        }
        Sleep(50);
    }

    wchar_t exe[MAX_PATH], cwd[MAX_PATH], marker[256] = L"";
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetEnvironmentVariableW(L"LAUNCHER_TEST_MARKER", marker, 256);
    // The toolkit's scheme, which only the player may hand on to the game.
    wchar_t scheme[256] = L"";
    const bool scheme_set = GetEnvironmentVariableW(L"FLTK_SCHEME", scheme, 256) > 0 ||
                            GetLastError() != ERROR_ENVVAR_NOT_FOUND;

    std::string record = "exe=" + utf8(exe) + "\ncwd=" + utf8(cwd) + "\nmarker=" + utf8(marker) +
                         "\nscheme=" + (scheme_set ? utf8(scheme) : "(unset)") +
                         "\nargs=" + std::to_string(argc - 1) +
                         "\nwaited=" + (waited ? "yes" : "no") +
                         "\nleaked=" + (parent_handle_leaked() ? "yes" : "no") + "\n";
    FILE *out = _wfopen(L"record.tmp", L"wb");
    if (!out)
        return 1;
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    // Appear whole, so the test never reads half a record.
    return MoveFileExW(L"record.tmp", L"record", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
