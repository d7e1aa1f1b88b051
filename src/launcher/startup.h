// The steps of the launcher's start-up that main() runs in order.
#pragma once

#include "platform/failure.h"

// Makes sure the per-user settings directory exists, with the organisation
// folder above it. Needs Allegro started and the program named. False, with
// failure, when it could not be made; the dialog is shown all the same, and
// a save tells the player.
bool prepare_settings_directory(Failure &failure);

// Adds every size Allegro reports for the primary adapter that passes the
// aspect band. Needs Allegro started.
void add_allegro_display_modes();
