// Holds a file open as another program might: a virus scanner or a sync tool
// for a moment, an editor or a backup for longer. What others may do with
// the file meanwhile is the share mode's to say:
//
//   none  nobody else may open it at all
//   rw    others may read and write it, but not delete or replace it
//   rwd   others may also delete or replace it
//
//   holder FILE SHARE [MILLISECONDS]
//
// Writes a file "held" in its working directory once it holds the file. Lets
// go when a file "release" appears there, or after a minute; with
// MILLISECONDS, also that long after the save began: once a file "saving"
// appears in its working directory, or a save's new file (FILE's name
// followed by a dot and more, ending in ".tmp") beside FILE, which shows
// that the save has met the file held.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Whether a save's new file stands beside path.
static bool temporary_beside(const std::string &path) {
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA((path + ".*.tmp").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return false;
    FindClose(found);
    return true;
}

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4)
        return 2;
    const std::string path = argv[1];
    DWORD share = 0;
    if (std::strcmp(argv[2], "rw") == 0)
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (std::strcmp(argv[2], "rwd") == 0)
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else if (std::strcmp(argv[2], "none") != 0)
        return 2;
    const long after_save = argc == 4 ? std::atol(argv[3]) : -1;

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    if (FILE *held = std::fopen("held", "wb"))
        std::fclose(held);
    ULONGLONG release_at = GetTickCount64() + 60000;
    bool save_seen = false;
    while (GetTickCount64() < release_at &&
           GetFileAttributesA("release") == INVALID_FILE_ATTRIBUTES) {
        if (after_save >= 0 && !save_seen &&
            (GetFileAttributesA("saving") != INVALID_FILE_ATTRIBUTES || temporary_beside(path))) {
            save_seen = true;
            release_at = GetTickCount64() + static_cast<ULONGLONG>(after_save);
        }
        Sleep(10);
    }
    CloseHandle(file);
    return 0;
}
