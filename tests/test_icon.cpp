// The Windows icon file against the picture the dialog uses here: the same
// pixels and the same transparency, in the form the resource needs (one
// 48 x 48 image, 8-bit palette, AND mask).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../res/gladmere_icon.xpm"

namespace {

// Red, green and blue packed as 0xRRGGBB; -1 for a transparent pixel.
using Picture = std::vector<std::vector<long>>;

Picture from_xpm(const char *const *xpm) {
    int width, height, colours, chars;
    std::istringstream(xpm[0]) >> width >> height >> colours >> chars;
    std::map<std::string, long> palette;
    for (int i = 1; i <= colours; ++i) {
        std::string line = xpm[i];
        std::string value = line.substr(line.find(" c ", chars - 1) + 3);
        palette[line.substr(0, chars)] =
            value == "None" ? -1 : std::stol(value.substr(1), nullptr, 16);
    }
    Picture picture(height, std::vector<long>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[y][x] = palette.at(std::string(xpm[1 + colours + y] + x * chars, chars));
    return picture;
}

std::uint32_t le(const std::vector<unsigned char> &bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

TEST(Icon, WindowsIconShowsTheDialogsPictureIn256Colours) {
    std::ifstream in(ICO_FILE, std::ios::binary);
    ASSERT_TRUE(in) << ICO_FILE;
    std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    ASSERT_GE(ico.size(), 6u + 16u + 40u);

    // Directory: an icon with exactly one image, 48 x 48, 8 bits per pixel.
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u);
    ASSERT_EQ(le(ico, 4, 2), 1u);
    EXPECT_EQ(ico[6], 48);
    EXPECT_EQ(ico[7], 48);
    EXPECT_EQ(le(ico, 6 + 6, 2), 8u);
    const std::size_t size = le(ico, 6 + 8, 4), offset = le(ico, 6 + 12, 4);
    ASSERT_EQ(offset + size, ico.size());

    // The image: a DIB header whose height counts colour and mask rows.
    const std::size_t header = offset;
    ASSERT_EQ(le(ico, header, 4), 40u);
    const int width = le(ico, header + 4, 4), rows = le(ico, header + 8, 4);
    ASSERT_EQ(width, 48);
    ASSERT_EQ(rows, 2 * 48);
    EXPECT_EQ(le(ico, header + 14, 2), 8u);
    EXPECT_EQ(le(ico, header + 16, 4), 0u); // uncompressed
    const std::size_t palette = header + 40, pixels = palette + 256 * 4;
    const std::size_t xor_stride = (width + 3) / 4 * 4, and_stride = (width + 31) / 32 * 4;
    const std::size_t mask = pixels + xor_stride * 48;
    ASSERT_EQ(mask + and_stride * 48, ico.size());

    const Picture expected = from_xpm(gladmere_icon_xpm);
    ASSERT_EQ(expected.size(), 48u);
    int wrong = 0;
    std::string first_wrong;
    for (int y = 0; y < 48; ++y) {
        const int row = 47 - y; // bottom-up
        for (int x = 0; x < width; ++x) {
            const bool transparent = ico[mask + row * and_stride + x / 8] & (0x80 >> (x % 8));
            const unsigned index = ico[pixels + row * xor_stride + x];
            const std::size_t entry = palette + 4 * index; // blue, green, red, 0
            const long colour = long(ico[entry + 2]) << 16 | ico[entry + 1] << 8 | ico[entry];
            // A transparent pixel is black under the mask, so nothing of its
            // colour shows through.
            const bool right = expected[y][x] < 0 ? transparent && colour == 0
                                                  : !transparent && colour == expected[y][x];
            if (!right && wrong++ == 0)
                first_wrong = std::to_string(x) + "," + std::to_string(y);
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from the XPM, the first at " << first_wrong
                        << "; regenerate with python3 res/make_icon.py --ico-only";
}

} // namespace
