// config.ini as bytes on the disk: read safely, made fit for Allegro's
// parser, and replaced without ever leaving a damaged file. Which key holds
// which setting is config_keys.cpp's business.
#pragma once

#include "platform/failure.h"

#include <cstddef>
#include <string>

struct ALLEGRO_CONFIG;

// No settings file comes near this: the launcher writes about 600 bytes, and
// a file a player has annotated by hand stays within a few kilobytes. A
// larger file is not the game's (a log or a disk image saved under the
// name), and reading it would only hold up the dialog.
constexpr std::size_t settings_file_limit = std::size_t{1} << 20; // 1 MiB

// What config.ini held when it was last looked at.
struct SettingsFileSnapshot {
    // okay: read, into bytes (as on the disk); not_found: there is none;
    // failed: it is there but could not be read, and failure says why (and
    // names the folder on the way that could not be looked into, when it was
    // that).
    Status status = Status::not_found;
    std::string bytes;
    Failure failure;
};

// Looks at the file at path (empty: no settings folder is known).
SettingsFileSnapshot take_settings_snapshot(const std::string &path);

// Allegro's configuration for the bytes of a settings file, whatever their
// encoding; nullptr only when Allegro cannot make one.
ALLEGRO_CONFIG *parse_settings(const std::string &bytes);

// Makes the settings folder at path, and the folders above it, when they
// are missing. One that cannot be made is not the player's concern until
// they save: the failure is kept for save_settings to say why.
bool make_settings_folder(const char *path, Failure &failure);

// Writes config as the file at path: the new file is complete on the disk
// before it takes the old one's place, and a link at path is followed to the
// file it names. False leaves the old file as it was, with failure's why
// the player's sentence and its what the path; folder_not_made is what
// make_settings_folder said at start-up, named when the folder is still
// missing.
bool save_settings(const ALLEGRO_CONFIG *config, const std::string &path,
                   const Failure &folder_not_made, Failure &failure);
