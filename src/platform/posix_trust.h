// The one rule by which the launcher trusts a folder, link or file on the
// way to its settings, and by which a save or the settings folder's creation
// is refused. The rule itself is a plain function of what it is told about
// the entry and the accounts, so that it can be tried on any layout; the
// system's answers are gathered by entry_details and system_accounts.
// Shared by the POSIX platform files and their tests only.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace safe_path {

// Who besides the player, root and the system may add, remove or rename the
// entries of a folder.
enum class Openness {
    closed, // nobody
    sticky, // others may add entries, but each entry is left to its owner
    open,   // others may remove or rename any entry
};

// One who may write to a folder through its group class: the owning group,
// or an entry of its access list.
struct GroupClassWriter {
    enum Kind {
        owning_group,
        user,
        group,
        unreadable, // an entry whose account cannot be read
    };
    Kind kind;
    unsigned id = 0; // the user's or group's, for user and group
};

// What the rule needs to know of an entry.
struct Entry {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0; // st_mode, with the type
    // For a folder whose group class may write: who that lets write, in the
    // order of its access list. Without a list, the owning group alone.
    std::vector<GroupClassWriter> group_class;
};

// What the rule asks of the machine's accounts.
struct Accounts {
    uid_t player = 0; // the effective user
    // True when uid is the id the kernel shows for an owner that this user
    // namespace cannot map (a sandbox's view of the host's accounts).
    std::function<bool(uid_t)> unmapped;
    // True when nobody but the player can be in the group.
    std::function<bool(gid_t)> players_own_group;
    std::function<std::string(uid_t)> user_name;
    std::function<std::string(gid_t)> group_name;
};

// True when others than the player, root and the system could change the
// entry, found in a folder of openness in, and, for a folder, what it holds;
// why then says how: "it belongs to bob", "everyone may write to it", "the
// group users may write to it", "the user bob may write to it". Otherwise
// openness tells how far others may add to the folder.
bool others_could_change(const Entry &entry, Openness in, const Accounts &accounts,
                         Openness &openness, std::string &why);

// A group record, as the group database gives it.
struct GroupRecord {
    std::string name;
    std::vector<std::string> members;
};

// The group of one that many systems give each account: it carries the
// account's name, is its primary group and lists no other member. group is
// gid's record, null when there is none. Whether yet another account has it
// as its primary group could only be told by listing every account, which
// directory services do not allow; such an account would break the very
// convention that makes the group the player's.
bool is_group_of_one(const std::string &player_name, gid_t player_group, gid_t gid,
                     const GroupRecord *group);

// One line of /proc/self/uid_map: count ids from inside on are mapped.
struct IdRange {
    unsigned long inside = 0, outside = 0, count = 0;
};

// Whether uid is the overflow id of a namespace that does not map it. Where
// the map is unknown (no /proc) the owner counts as an account.
bool is_unmapped(uid_t uid, uid_t overflow, const std::vector<IdRange> *map);

// The system's answers for the process as it is now, each looked up only
// when the rule asks.
Accounts system_accounts();

// The entry st, held open as fd for a folder (-1 otherwise), as the rule
// needs to know it: its access list is read only where its group class may
// write.
Entry entry_details(int fd, const struct stat &st);

} // namespace safe_path
