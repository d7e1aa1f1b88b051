// What every system's half of the platform layer shares; callers use
// platform.h only.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <functional>
#include <string>

// The player's sentences that both systems give, each said once here so
// that the two cannot drift apart; each system decides which one its own
// calls' errors mean.
namespace reason {
constexpr const char *does_not_exist = "it does not exist";
constexpr const char *no_permission = "you do not have permission";
constexpr const char *disk_full = "the disk is full";
constexpr const char *disk_read_only = "the disk is read-only";
constexpr const char *is_a_folder = "it is a folder, not a file";
constexpr const char *not_a_plain_file = "it is not a plain file";
constexpr const char *read_only = "it is read-only";
constexpr const char *may_not_read = "you are not allowed to read it";
constexpr const char *may_not_look_into = "you are not allowed to look into it";
constexpr const char *working_folder_gone =
    "the folder the launcher was started from no longer exists";
constexpr const char *program_not_found =
    "it is neither beside the launcher nor in the folder the launcher was started from";
constexpr const char *cannot_run = "it is not a program this system can run";
} // namespace reason

// Reads an open plain file said to hold size bytes into contents, never more
// than one byte over limit: that byte tells a file that grew meanwhile.
// read_some reads into the buffer it is given and returns how much it read,
// 0 at the end, or -1 with the reason in why.
FileRead read_whole_file(std::size_t size, std::size_t limit, std::string &contents,
                         std::string &why,
                         const std::function<long long(char *, std::size_t)> &read_some);

// A name for the new file that replaces the one called target_name, for the
// same folder. No other save, in this run or a launcher running at the same
// moment, picks it as well.
std::string temporary_name_for(const std::string &target_name);

// Removes from folder what saves killed between creating their new file and
// putting it in place left behind, once nothing can still be writing it: the
// plain files named as temporary_name_for names them for target_name and
// untouched for an hour. Anything else stays.
void remove_abandoned_temporaries(const std::string &folder, const std::string &target_name);
