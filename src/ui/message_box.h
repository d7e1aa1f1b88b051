// The boxes that tell the player what went wrong.
#pragma once

#include <string>

// Shows text in a box titled title with one "OK" button, and waits until
// the player has closed it. The text goes to standard error as well, for a
// launcher started from a terminal or a log.
void show_message_box(const char *title, const std::string &text);
