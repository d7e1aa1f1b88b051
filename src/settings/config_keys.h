// The keys of config.ini: which member of the settings record each carries,
// in which section, form and order.
#pragma once

struct ALLEGRO_CONFIG;
class Configuration;

// Fills record from what config holds: the version first, which decides
// whether the joystick keys are trusted; a key that is missing leaves its
// member as it was.
void read_keys(const ALLEGRO_CONFIG *config, Configuration &record);

// Puts every key of record into config, an empty one, in the file's order.
void write_keys(ALLEGRO_CONFIG *config, const Configuration &record);
