// The player's sentences that every system gives, for the platform layer's
// own files.
#pragma once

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
