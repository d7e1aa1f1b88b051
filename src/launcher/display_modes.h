// The screen sizes offered by the dialog's "Mode:" choice, after its
// "Default" entry (ui/dialog_settings.cpp maps one to the other).
//
// Nothing here talks to Allegro: startup.cpp feeds the sizes Allegro reports
// through add_reported_display_mode, so the rules below work on plain numbers.
#pragma once

#include <utility>
#include <vector>

// Distinct sizes (width, height), strictly ascending by width, then height.
extern std::vector<std::pair<int, int>> display_modes;

// Inserts the size at its ordered place; a size already present is ignored.
void add_display_mode(int width, int height);

// The widest and narrowest width/height ratios the game is offered: from
// 57:40 up to just below 28:15. 4:3, 5:4, portrait and 21:9 sizes fall
// outside. The values are exactly these floats; the band test compares a
// float ratio against them, so 1140x800 is in and 1120x600 is out.
extern const float aspect_ratio_low;
extern const float aspect_ratio_high;

// True when width / height, computed in single precision, lies within
// [aspect_ratio_low, aspect_ratio_high].
bool in_aspect_band(int width, int height);

// The three 16:9 sizes the game always offers, whatever the display reports.
void add_seed_display_modes();

// One size as the display reports it: kept only when it is in the band.
void add_reported_display_mode(int width, int height);
