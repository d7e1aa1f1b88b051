// config.ini as bytes on the disk: read safely, made fit for Allegro's
// parser, and replaced without ever leaving a damaged file. Which key holds
// which setting is config_file.cpp's business.
#pragma once

#include <cstddef>
#include <string>

struct ALLEGRO_CONFIG;

// No settings file comes near this: the launcher writes about 600 bytes, and
// a file a player has annotated by hand stays within a few kilobytes. A
// larger file is not the game's (a log or a disk image saved under the
// name), and reading it would only hold up the dialog.
constexpr std::size_t settings_file_limit = std::size_t{1} << 20; // 1 MiB

// Why a save failed when Allegro could not get the memory it asked for.
constexpr const char *out_of_memory = "the launcher ran out of memory";

// What config.ini held when it was last looked at.
struct SettingsFileSnapshot {
    enum State { absent, read, unreadable };
    State state = absent;
    std::string bytes; // as on the disk, when read
    std::string why;   // when unreadable, in plain words
    // When unreadable because a folder on the way could not be looked
    // into: that folder, which why is then about.
    std::string blocked_folder;
};

// Looks at the file at path (empty: no settings folder is known).
SettingsFileSnapshot take_settings_snapshot(const std::string &path);

// Allegro's configuration for the bytes of a settings file, whatever their
// encoding; nullptr only when Allegro cannot make one.
ALLEGRO_CONFIG *parse_settings(const std::string &bytes);

// Makes the settings folder at path, and the folders above it, when they
// are missing. One that cannot be made is not the player's concern until
// they save: save_settings then says why it could not be made.
void make_settings_folder(const char *path);

// Writes config as the file at path: the new file is complete on the disk
// before it takes the old one's place, and a link at path is followed to the
// file it names. False, with the reason in why, leaves the old file as it
// was.
bool save_settings(const ALLEGRO_CONFIG *config, const std::string &path, std::string &why);
