// Why the settings could not be saved, in the player's words: each sentence
// completes "Your choices could not be saved: ".
#pragma once

#include "platform/failure.h"

#include <string>

// When Allegro could not get the memory it asked for.
constexpr const char *out_of_memory = "the launcher ran out of memory";

// Why putting the new file in place failed, from the platform layer's
// account of it.
std::string replace_failure_text(const Failure &failure);

// Why a settings file that is there but could not be read (failure, from
// reading it) was left as it is; unread_at_start: it could not be read when
// the launcher started, and can be now.
std::string unreadable_file_text(const Failure &failure, bool unread_at_start);

// Why no settings folder is known: Allegro names none when the folder it
// belongs in cannot be reached, or when it did not start (started false).
std::string missing_settings_folder_text(bool started);
