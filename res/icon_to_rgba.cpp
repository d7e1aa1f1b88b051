// Build-time tool: turns the launcher's PNG icons into a C header of RGBA
// bytes, so the launcher hands the toolkit finished pixels instead of
// decoding PNG while it starts.
//
//   icon_to_rgba OUTPUT.h ICON.png...
//
// Each icon must be square, with an alpha channel; the header lists them in
// the order given.

#include <FL/Fl_PNG_Image.H>

#include <cstdio>
#include <cstdlib>
#include <string>

static void fail(const std::string &what) {
    std::fprintf(stderr, "icon_to_rgba: %s\n", what.c_str());
    std::exit(1);
}

int main(int argc, char **argv) {
    if (argc < 3)
        fail("usage: icon_to_rgba OUTPUT.h ICON.png...");

    // Written beside the target and renamed, so a failed run never leaves a
    // half header that the next build would take as done.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    FILE *out = std::fopen(temporary.c_str(), "w");
    if (!out)
        fail("cannot write the header");
    std::fprintf(out, "// Generated from res/icons/*.png by res/icon_to_rgba.cpp.\n");
    std::fprintf(out, "#pragma once\n\n");

    std::string table;
    for (int i = 2; i < argc; ++i) {
        Fl_PNG_Image png(argv[i]);
        if (png.fail() || png.w() < 1)
            fail(std::string("cannot read ") + argv[i]);
        if (png.w() != png.h() || png.d() != 4)
            fail(std::string(argv[i]) + " is not square RGBA");
        const int size = png.w();
        const int line = png.ld() ? png.ld() : size * 4;
        const unsigned char *pixels = reinterpret_cast<const unsigned char *>(png.data()[0]);
        std::fprintf(out, "static const unsigned char gladmere_icon_%d[%d] = {", size,
                     size * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size * 4; ++x)
                std::fprintf(out, "%s%d,", x % 32 == 0 ? "\n    " : "", pixels[y * line + x]);
        std::fprintf(out, "\n};\n\n");
        table +=
            "    {" + std::to_string(size) + ", gladmere_icon_" + std::to_string(size) + "},\n";
    }

    std::fprintf(out,
                 "struct Gladmere_Icon {\n    int size;\n    const unsigned char *rgba;\n};\n");
    std::fprintf(out, "static const Gladmere_Icon gladmere_icons[] = {\n%s};\n", table.c_str());
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0)
        fail("cannot write the header");
    return 0;
}
