// Prints a file's version resource as Windows reads it for Explorer's
// Properties, Details: one "name=value" line per text of the resource's
// first language, and the binary version. Exit status 1 when the file has
// no version resource.
//
//   version_info.exe FILE

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Converts in two passes: the first call only measures, the second fills the buffer. The length -1
// makes Windows count the terminating null, so L"abc" gives n = 4 and the text is cut back to 3. A
// failed conversion gives n = 0 and an empty string.
static std::string utf8(const wchar_t *wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], n, nullptr, nullptr);
    text.resize(n > 0 ? n - 1 : 0);
    return text;
}

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info FILE\n");
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    // Zero also comes back for a file that cannot be opened, so the printed error number is what
    // tells the two cases apart.
    if (size == 0) {
        std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
        return 1;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "GetFileVersionInfo failed (error %lu)\n", GetLastError());
        return 1;
    }

    // The queries below hand out pointers into data rather than copies, so data must stay alive
    // and unresized while they are used.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) &&
        length >= sizeof *fixed) {
        // Each DWORD packs two 16-bit parts, the high one first: MS 0x00010002 with LS 0x00030004
        // prints 1.2.3.4.
        std::printf("binary FileVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
        std::printf("binary ProductVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
                    LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                    LOWORD(fixed->dwProductVersionLS));
        std::printf("binary FileType=%lu\n", fixed->dwFileType);
    }

    // The texts are looked up by language and code page, as Explorer does.
    struct Translation {
        WORD language, code_page;
    } *translations = nullptr;
    // Here length is in bytes, so the check below ensures one whole language and code page pair
    // before translations[0] is read.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translations), &length) ||
        length < sizeof *translations) {
        std::fprintf(stderr, "no translation in the version resource\n");
        return 1;
    }
    std::printf("Translation=%04x %u\n", translations[0].language, translations[0].code_page);
    const wchar_t *names[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                              L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                              L"ProductName",  L"ProductVersion"};
    for (const wchar_t *name : names) {
        wchar_t query[128];
        // Both numbers go in as four hex digits: language 0x0409 with code page 1200 (0x04b0)
        // gives \StringFileInfo\040904b0\CompanyName.
        swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
                 translations[0].code_page, name);
        wchar_t *value = nullptr;
        // A name the resource lacks is skipped without changing the exit status.
        if (VerQueryValueW(data.data(), query, reinterpret_cast<void **>(&value), &length) &&
            length > 0)
            std::printf("%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
    }
    return 0;
}
