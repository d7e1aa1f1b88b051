// Files and folders: the settings folder made, config.ini read and replaced.
// Each system has its own file (posix_files.cpp, win32_files.cpp); what both
// share is in files_common.cpp.
#pragma once

#include "platform/failure.h"

#include <cstddef>
#include <string>

// True when something exists under this name (relative names are looked up
// in the current working directory). Only existence is tested.
bool platform_file_exists(const char *name);

// The separator used when the launcher turns a path object into text.
char platform_path_separator();

// The folder under which the system keeps the player's settings of
// programs (the settings folder is within it), as the system names it even
// when it cannot be reached, such as a network drive not connected;
// unreachable then says why (step entering). Empty when the system names
// none.
std::string platform_settings_base_folder(Failure &unreachable);

// Creates the directory named by path, and any missing parents, so that a
// fresh account still ends up with a settings directory; nothing is made
// where platform_replace_file would refuse to save. A trailing separator is
// allowed. Returns true when the directory exists afterwards; otherwise
// failure says why, as for platform_replace_file.
bool platform_make_directory(const char *path, Failure &failure);

// Puts contents in place of the file at path, so that the file is at every
// moment either the old or the new one. A link at path is followed, but only
// where no other user can change where it leads or what lies at its end; the
// new file is written beside the file it replaces, under a name nobody else
// can have made, and takes its place only once it is complete on the disk. An
// existing file that the player has made read-only, or that is no plain file,
// is refused; otherwise the new file gets the old one's permissions (and
// group, where the player may set it). Returns false, with failure filled
// in, and leaves the old file and its folder as they were on failure.
bool platform_replace_file(const char *path, const std::string &contents, Failure &failure);

// Reads the whole file at path into contents when it is a plain file of at
// most limit bytes. Never waits for a writer (a pipe, a device): anything
// but a plain file fails, as does a larger one. not_found: nothing is there,
// or can be (the name is longer than the system allows). failed: failure
// (step reading) says why, and names the folder on the way that could not
// be looked into, or that leads round in a circle, when it was that rather
// than the file.
Status platform_read_file(const char *path, std::size_t limit, std::string &contents,
                          Failure &failure);
