#include "launcher/display_modes.h"

std::vector<std::pair<int, int>> display_modes;
