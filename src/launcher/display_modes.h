// The screen sizes offered by the dialog's "Mode:" choice. Choice entry 0 is
// "Default"; entry k stands for display_modes[k - 1].
#pragma once

#include <utility>
#include <vector>

// Distinct sizes (width, height), ascending by width, then height.
extern std::vector<std::pair<int, int>> display_modes;
