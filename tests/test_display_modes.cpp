// The screen-size catalogue and its aspect band, on plain numbers.

#include "launcher/display_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Modes = std::vector<std::pair<int, int>>;

const Modes seeds = {{1024, 576}, {1280, 720}, {1920, 1080}};

std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string size_text(const std::pair<int, int> &mode) {
    return std::to_string(mode.first) + "x" + std::to_string(mode.second);
}

class DisplayModes : public ::testing::Test {
  protected:
    void SetUp() override { display_modes.clear(); }
    void TearDown() override { display_modes.clear(); }
};

} // namespace

// The bounds must be these exact floats: one step either way moves 57:40 or
// 28:15 across the edge of the band.
TEST(AspectBand, BoundsAreTheExactSinglePrecisionValues) {
    EXPECT_EQ(bits_of(aspect_ratio_low), 0x3FB66666u);
    EXPECT_EQ(bits_of(aspect_ratio_high), 0x3FEEEEEEu);
}

TEST(AspectBand, KeepsWideSizesAndDropsTheRest) {
    struct Case {
        int width, height;
        bool kept;
    };
    const Case cases[] = {
        // 3:2, 16:10, near 16:9, 16:10, 16:9
        {720, 480, true},
        {1280, 800, true},
        {1366, 768, true},
        {1680, 1050, true},
        {1920, 1080, true},
        // exactly 57:40, the lower bound itself
        {1140, 800, true},
        // exactly 28:15: its float ratio is one step above the upper bound
        {1120, 600, false},
        // 4:3, 4:3, 5:4, portrait, 21:9
        {800, 600, false},
        {1024, 768, false},
        {1280, 1024, false},
        {1080, 1920, false},
        {2560, 1080, false},
        // nonsense a driver might still report: no division by zero, no NaN kept
        {1280, 0, false},
        {0, 0, false},
        {-1366, 768, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(size_text({c.width, c.height}));
        EXPECT_EQ(in_aspect_band(c.width, c.height), c.kept);
    }
}

TEST_F(DisplayModes, SeedsAloneAreTheThree16By9Sizes) {
    add_seed_display_modes();
    EXPECT_EQ(display_modes, seeds);
}

// What the display reports usually repeats a size once per refresh rate and
// pixel format, and often includes a seed size.
TEST_F(DisplayModes, ReportedSizesAreFilteredAndKeptOnce) {
    struct Case {
        const char *name;
        Modes reported;
        Modes expected;
    };
    const Case cases[] = {
        {"nothing reported", {}, seeds},
        {"seeds reported again", {{1920, 1080}, {1280, 720}, {1920, 1080}, {1024, 576}}, seeds},
        {"one size per refresh rate",
         {{1366, 768}, {1366, 768}, {1366, 768}},
         {{1024, 576}, {1280, 720}, {1366, 768}, {1920, 1080}}},
        {"typical monitor list",
         {{2560, 1440},
          {1920, 1200},
          {1920, 1080},
          {1680, 1050},
          {1280, 1024},
          {1280, 800},
          {1024, 768},
          {800, 600},
          {720, 480},
          {640, 480}},
         {{720, 480},
          {1024, 576},
          {1280, 720},
          {1280, 800},
          {1680, 1050},
          {1920, 1080},
          {1920, 1200},
          {2560, 1440}}},
        {"only sizes outside the band", {{1280, 1024}, {1024, 768}, {3440, 1440}}, seeds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        display_modes.clear();
        add_seed_display_modes();
        for (const auto &mode : c.reported)
            add_reported_display_mode(mode.first, mode.second);
        EXPECT_EQ(display_modes, c.expected);
    }
}

// Every insertion position is reached, including the front and sizes of
// equal width (1280x720 and 1280x800), and a repeat arriving at any point.
TEST_F(DisplayModes, InsertionOrderDoesNotMatter) {
    Modes sizes = {{1024, 576}, {1280, 720},  {1280, 800}, {1366, 768},
                   {1600, 900}, {1920, 1080}, {1920, 1080}};
    const Modes expected = {{1024, 576}, {1280, 720}, {1280, 800},
                            {1366, 768}, {1600, 900}, {1920, 1080}};
    std::sort(sizes.begin(), sizes.end());
    do {
        display_modes.clear();
        for (const auto &mode : sizes)
            add_display_mode(mode.first, mode.second);
        if (display_modes != expected) {
            std::string order;
            for (const auto &mode : sizes)
                order += size_text(mode) + " ";
            ADD_FAILURE() << "inserted as " << order;
        }
    } while (std::next_permutation(sizes.begin(), sizes.end()));
}
