/* A DLL that only says it was loaded: once in a process, it creates the
 * file "<its own name>.loaded" in the folder LAUNCHER_MARKER_DIR names.
 * Copies of it, named as system DLLs, lie where a program must not load
 * them from. It exports nothing, so a program that imports from the DLL it
 * stands in for fails to start instead, which is as plain. */

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t dir[MAX_PATH], module[MAX_PATH], marker[2 * MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"LAUNCHER_MARKER_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return TRUE;
    n = GetModuleFileNameW(self, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return TRUE;
    const wchar_t *name = module;
    for (const wchar_t *p = module; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    wsprintfW(marker, L"%s\\%s.loaded", dir, name);
    HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return TRUE;
}
