// Holds a file open as an editor or a virus scanner might: others may read
// it, but not delete or replace it. Writes a file "held" in its working
// directory once it holds the file, and lets go when a file "release"
// appears there, or after a minute.
//
//   holder FILE

#include <windows.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    if (FILE *held = std::fopen("held", "wb"))
        std::fclose(held);
    for (int i = 0; i < 600 && GetFileAttributesA("release") == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    CloseHandle(file);
    return 0;
}
