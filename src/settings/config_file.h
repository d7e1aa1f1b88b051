// Where config.ini lives.
#pragma once

#include <string>

// Full path of config.ini in the player's settings directory, as Allegro
// reports that directory for the organisation and application names set at
// start-up. Empty when Allegro knows no such directory.
std::string config_file_path();
