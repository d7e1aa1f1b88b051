/*
 * Keeps one sorted list of distinct screen sizes: the seeds enter unconditionally, reported sizes
 * only after passing the aspect test, and both go through add_display_mode, so the order of the
 * calls does not affect the result.
 */
#include "launcher/display_modes.h"

#include <algorithm>

std::vector<std::pair<int, int>> display_modes;

const float aspect_ratio_low = 1.425f;
const float aspect_ratio_high = 1.8666666f;

void add_display_mode(int width, int height) {
    for (const auto &mode : display_modes)
        if (mode.first == width && mode.second == height)
            return;

    // Kept as an index, since emplace_back may reallocate and invalidate iterators. Adding
    // 1600x900 to 1280x720 and 1920x1080 gives position 1; the rotation then moves the appended
    // size there and 1920x1080 one place back.
    const auto position =
        std::find_if(display_modes.begin(), display_modes.end(),
                     [&](const std::pair<int, int> &mode) {
                         return mode.first > width || (mode.first == width && mode.second > height);
                     }) -
        display_modes.begin();

    display_modes.emplace_back(width, height);
    std::rotate(display_modes.begin() + position, display_modes.end() - 1, display_modes.end());
}

bool in_aspect_band(int width, int height) {
    // A zero or negative height gives infinity, NaN or a negative ratio,
    // all of which fail the comparison below.
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    return ratio >= aspect_ratio_low && ratio <= aspect_ratio_high;
}

void add_seed_display_modes() {
    add_display_mode(1024, 576);
    add_display_mode(1280, 720);
    add_display_mode(1920, 1080);
}

void add_reported_display_mode(int width, int height) {
    if (in_aspect_band(width, height))
        add_display_mode(width, height);
}
