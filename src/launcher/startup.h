// The steps of the launcher's start-up that main() runs in order.
#pragma once

#include <cstddef>

// Game chosen by what the current directory holds: the full game when it is
// there, otherwise the demo (whose presence is not tested).
void choose_game_executable(char *game_executable, std::size_t size);

// Makes sure the per-user settings directory exists, with the organisation
// folder above it. Needs Allegro started and the program named.
void prepare_settings_directory();

// Adds every size Allegro reports for the primary adapter that passes the
// aspect band. Needs Allegro started.
void add_allegro_display_modes();

// Starts the chosen game. When the system will not start it, the player is
// told why in a box, and the result is false.
bool start_game(char *game_executable);
