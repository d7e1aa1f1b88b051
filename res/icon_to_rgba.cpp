// Build-time tool: turns the launcher's XPM icon into a C header of RGBA
// bytes, so the launcher hands the toolkit finished pixels instead of parsing
// colour names while it starts.
//
//   icon_to_rgba OUTPUT.h
//
// Reads only what res/make_icon.py writes: "#RRGGBB" colours and "None".

#include "gladmere_icon.xpm"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static void fail(const char *what) {
    std::fprintf(stderr, "icon_to_rgba: %s\n", what);
    std::exit(1);
}

static int hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    fail("bad colour digit");
    return 0;
}

int main(int argc, char **argv) {
    if (argc != 2)
        fail("usage: icon_to_rgba OUTPUT.h");
    int width, height, colours, chars;
    if (std::sscanf(gladmere_icon_xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 ||
        chars < 1 || width < 1 || height < 1 || colours < 1)
        fail("bad XPM header");

    struct Entry {
        std::string code;
        unsigned char rgba[4];
    };
    std::vector<Entry> table;
    for (int i = 1; i <= colours; ++i) {
        const char *line = gladmere_icon_xpm[i];
        if (std::strlen(line) < static_cast<std::size_t>(chars))
            fail("short colour line");
        Entry e{std::string(line, chars), {0, 0, 0, 0}};
        const char *colour = std::strstr(line + chars, " c ");
        if (!colour)
            fail("colour line without 'c'");
        colour += 3;
        if (std::strcmp(colour, "None") == 0) {
            // fully transparent
        } else if (colour[0] == '#' && std::strlen(colour) == 7) {
            for (int k = 0; k < 3; ++k)
                e.rgba[k] = static_cast<unsigned char>(hex(colour[1 + 2 * k]) * 16 +
                                                       hex(colour[2 + 2 * k]));
            e.rgba[3] = 255;
        } else {
            fail("colour neither #RRGGBB nor None");
        }
        table.push_back(e);
    }

    // Written beside the target and renamed, so a failed run never leaves a
    // half header that the next build would take as done.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    FILE *out = std::fopen(temporary.c_str(), "w");
    if (!out)
        fail("cannot write the header");
    std::fprintf(out, "// Generated from res/gladmere_icon.xpm by res/icon_to_rgba.cpp.\n");
    std::fprintf(out, "#pragma once\n\n");
    std::fprintf(out, "static const int gladmere_icon_width = %d;\n", width);
    std::fprintf(out, "static const int gladmere_icon_height = %d;\n", height);
    std::fprintf(out, "static const unsigned char gladmere_icon_rgba[%d] = {\n",
                 width * height * 4);
    for (int y = 0; y < height; ++y) {
        const char *row = gladmere_icon_xpm[1 + colours + y];
        if (std::strlen(row) != static_cast<std::size_t>(width * chars))
            fail("pixel row of the wrong length");
        for (int x = 0; x < width; ++x) {
            const std::string code(row + x * chars, chars);
            const Entry *found = nullptr;
            for (const Entry &e : table)
                if (e.code == code)
                    found = &e;
            if (!found)
                fail("pixel of an unknown colour");
            std::fprintf(out, "%s%d,%d,%d,%d,", x % 8 == 0 ? "\n    " : " ", found->rgba[0],
                         found->rgba[1], found->rgba[2], found->rgba[3]);
        }
    }
    std::fprintf(out, "\n};\n");
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0)
        fail("cannot write the header");
    return 0;
}
