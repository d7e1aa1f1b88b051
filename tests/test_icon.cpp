// The icon at every size: each PNG for the icon theme shows the badge with
// its ring, sun, sky and water, and the Windows icon file carries the 16, 32
// and 48 pixel drawings unchanged, as 32-bit images with alpha, and the 256
// pixel one as the same PNG.

#include <gtest/gtest.h>

#include <FL/Fl_PNG_Image.H>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int r, g, b, a;
};

std::string png_path(int size) {
    return std::string(ICON_DIR) + "/gladmere-launcher-" + std::to_string(size) + ".png";
}

std::vector<unsigned char> slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

class Picture {
  public:
    explicit Picture(int size) : png_(png_path(size).c_str()) {}
    bool loaded() const { return !png_.fail() && png_.w() > 0; }
    int w() const { return png_.w(); }
    int h() const { return png_.h(); }
    int d() const { return png_.d(); }
    Rgba at(int x, int y) const {
        const int line = png_.ld() ? png_.ld() : png_.w() * png_.d();
        const unsigned char *p =
            reinterpret_cast<const unsigned char *>(png_.data()[0]) + y * line + x * png_.d();
        return {p[0], p[1], p[2], p[3]};
    }

  private:
    mutable Fl_PNG_Image png_; // the toolkit's fail() is not const
};

bool is_sun(Rgba c) { return c.a == 255 && c.r > 230 && c.g > 180 && c.b < 130; }
bool is_gold(Rgba c) { return c.a > 200 && c.r > 180 && c.g > 130 && c.b < 110; }
bool is_water(Rgba c) { return c.a == 255 && c.b > c.r + 40 && c.b > c.g; }
bool is_sky(Rgba c) { return c.a == 255 && c.b > c.g && c.r < 120; } // dark violet at the top

TEST(Icon, EverySizeShowsTheBadgeDrawnForIt) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        Picture p(size);
        ASSERT_TRUE(p.loaded()) << png_path(size);
        ASSERT_EQ(p.w(), size);
        ASSERT_EQ(p.h(), size);
        ASSERT_EQ(p.d(), 4) << "RGBA, so the round badge has transparent corners";

        // A round badge: transparent corners, and about pi/4 of the square
        // covered.
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(p.at(corner, 0).a, 0);
            EXPECT_EQ(p.at(corner, size - 1).a, 0);
        }
        double cover = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                cover += p.at(x, y).a / 255.0;
        EXPECT_NEAR(cover / (size * size), 0.785, 0.05);

        // The gold ring where the badge meets its edge, on all four sides.
        const int mid = size / 2;
        auto ring_on = [&](int dx, int dy) {
            for (int step = 0; step < size / 8 + 2; ++step) {
                const int x = dx ? (dx > 0 ? size - 1 - step : step) : mid;
                const int y = dy ? (dy > 0 ? size - 1 - step : step) : mid;
                if (is_gold(p.at(x, y)))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(ring_on(0, -1)) << "top";
        EXPECT_TRUE(ring_on(0, 1)) << "bottom";
        EXPECT_TRUE(ring_on(-1, 0)) << "left";
        EXPECT_TRUE(ring_on(1, 0)) << "right";

        // The sun above the middle, whole pixels of it even at 16; the sky
        // above it; the water below the middle.
        const Rgba sun = p.at(mid, size * 45 / 100);
        EXPECT_TRUE(is_sun(sun)) << sun.r << " " << sun.g << " " << sun.b << " " << sun.a;
        int sun_pixels = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                sun_pixels += is_sun(p.at(x, y));
        EXPECT_GE(sun_pixels, size * size / 30);
        const Rgba sky = p.at(mid, size / 5);
        EXPECT_TRUE(is_sky(sky)) << sky.r << " " << sky.g << " " << sky.b;
        const Rgba water = p.at(size * 3 / 8, size * 3 / 4);
        EXPECT_TRUE(is_water(water)) << water.r << " " << water.g << " " << water.b;
    }
}

std::uint32_t le(const std::vector<unsigned char> &bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

TEST(Icon, WindowsIconCarriesTheSmallDrawingsAsTheyAreAnd256AsPng) {
    const std::vector<unsigned char> ico = slurp(ICO_FILE);
    ASSERT_GE(ico.size(), 6u) << ICO_FILE;
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u); // an icon, not a cursor
    ASSERT_EQ(le(ico, 4, 2), 4u);

    const int sizes[] = {16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(std::to_string(size) + " pixels");
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico.at(entry), size % 256); // 0 stands for 256
        EXPECT_EQ(ico.at(entry + 1), size % 256);
        EXPECT_EQ(le(ico, entry + 6, 2), 32u);
        const std::size_t length = le(ico, entry + 8, 4), offset = le(ico, entry + 12, 4);
        ASSERT_LE(offset + length, ico.size());
        const std::vector<unsigned char> image(ico.begin() + offset, ico.begin() + offset + length);

        if (size == 256) {
            EXPECT_EQ(image, slurp(png_path(256))) << "the PNG file, byte for byte";
            continue;
        }

        // A DIB whose height counts the colour rows and the mask rows.
        ASSERT_EQ(le(image, 0, 4), 40u);
        ASSERT_EQ(le(image, 4, 4), static_cast<std::uint32_t>(size));
        ASSERT_EQ(le(image, 8, 4), static_cast<std::uint32_t>(2 * size));
        ASSERT_EQ(le(image, 14, 2), 32u);
        ASSERT_EQ(le(image, 16, 4), 0u); // uncompressed
        const std::size_t mask = 40 + size * size * 4, mask_stride = (size + 31) / 32 * 4;
        ASSERT_EQ(image.size(), mask + mask_stride * size);

        const Picture expected(size);
        ASSERT_TRUE(expected.loaded());
        int wrong = 0;
        std::string first_wrong;
        for (int y = 0; y < size; ++y) {
            const int row = size - 1 - y; // bottom-up
            for (int x = 0; x < size; ++x) {
                const unsigned char *bgra = &image[40 + (row * size + x) * 4];
                const bool masked = image[mask + row * mask_stride + x / 8] & (0x80 >> (x % 8));
                const Rgba want = expected.at(x, y);
                const bool right = bgra[2] == want.r && bgra[1] == want.g && bgra[0] == want.b &&
                                   bgra[3] == want.a && masked == (want.a == 0);
                if (!right && wrong++ == 0)
                    first_wrong = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels differ from the PNG, the first at " << first_wrong
                            << "; regenerate both with python3 res/make_icon.py";
    }
}

} // namespace
