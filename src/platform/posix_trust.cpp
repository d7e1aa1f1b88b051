// Whom the launcher trusts on the way to its settings.

#include "platform/posix_trust.h"

#include "platform/posix_safe_path.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/acl.h>
#include <unistd.h>

namespace safe_path {

// ---------------------------------------------------------------------------
// The rule

namespace {

bool trusted_user(const Accounts &accounts, uid_t uid) {
    return uid == accounts.player || uid == 0;
}

std::string user_name(const Accounts &accounts, uid_t uid) {
    return accounts.unmapped(uid) ? "an account unknown here, shown as nobody"
                                  : accounts.user_name(uid);
}

// Why others than the player may write to a folder through its group class
// (whose write bit is set): the first writer of it that is not the player's.
// Empty when none is.
std::string group_class_writers(const Entry &entry, const Accounts &accounts) {
    for (const GroupClassWriter &writer : entry.group_class) {
        switch (writer.kind) {
        case GroupClassWriter::owning_group:
            if (!accounts.players_own_group(entry.group))
                return "the group " + accounts.group_name(entry.group) + " may write to it";
            break;
        case GroupClassWriter::user:
            if (!trusted_user(accounts, writer.id))
                return "the user " + user_name(accounts, writer.id) + " may write to it";
            break;
        case GroupClassWriter::group:
            if (!accounts.players_own_group(writer.id))
                return "the group " + accounts.group_name(writer.id) + " may write to it";
            break;
        case GroupClassWriter::unreadable:
            return "its access list cannot be read";
        }
    }
    return std::string();
}

} // namespace

bool others_could_change(const Entry &entry, Openness in, const Accounts &accounts,
                         Openness &openness, std::string &why) {
    openness = Openness::closed;
    // The owner may change the entry at will. An owner the namespace cannot
    // map is no sign of another user where only the system could have put
    // the entry; where others may add entries, it could be anyone's.
    const bool system_owned = in == Openness::closed && accounts.unmapped(entry.owner);
    if (!trusted_user(accounts, entry.owner) && !system_owned) {
        why = "it belongs to " + user_name(accounts, entry.owner);
        return true;
    }
    if (!S_ISDIR(entry.mode))
        return false;
    if (entry.mode & S_IWOTH)
        why = "everyone may write to it";
    // Without the group class's write bit, which is the mask of an access
    // list, no entry of the list may write either.
    else if (entry.mode & S_IWGRP)
        why = group_class_writers(entry, accounts);
    if (why.empty())
        return false;
    // The sticky bit keeps each entry to its owner, as in /tmp.
    if (entry.mode & S_ISVTX) {
        openness = Openness::sticky;
        why.clear();
        return false;
    }
    openness = Openness::open;
    return true;
}

bool is_group_of_one(const std::string &player_name, gid_t player_group, gid_t gid,
                     const GroupRecord *group) {
    if (player_name.empty() || player_group != gid || !group || group->name != player_name)
        return false;
    for (const std::string &member : group->members)
        if (member != player_name)
            return false;
    return true;
}

bool is_unmapped(uid_t uid, uid_t overflow, const std::vector<IdRange> *map) {
    if (uid != overflow || !map)
        return false;
    for (const IdRange &range : *map)
        if (uid >= range.inside && uid - range.inside < range.count)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The system's answers

namespace {

// A small file of /proc, whole; false when it cannot be read. Read with
// read() rather than a C++ stream: the first stream sets up every locale of
// the C++ library, which the walk at start-up would have the dialog carry
// (about 0.45 MiB).
bool read_proc(const char *path, std::string &text) {
    Descriptor fd(open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The id the kernel shows for an owner that the user namespace the launcher
// runs in cannot map (a sandbox's or container's view of the host's root
// and other accounts, or a network file system's of an unknown account).
uid_t overflow_uid() {
    static const uid_t id = [] {
        std::string text;
        return read_proc("/proc/sys/kernel/overflowuid", text)
                   ? static_cast<uid_t>(std::strtoul(text.c_str(), nullptr, 10))
                   : static_cast<uid_t>(65534);
    }();
    return id;
}

bool system_unmapped(uid_t uid) {
    if (uid != overflow_uid())
        return false;
    // Outside a user namespace, or in one that maps it, the same number is
    // a real account (nobody).
    std::string text;
    if (!read_proc("/proc/self/uid_map", text))
        return is_unmapped(uid, overflow_uid(), nullptr);
    std::vector<IdRange> map;
    const char *p = text.c_str();
    char *end;
    for (;;) {
        IdRange range;
        range.inside = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        range.outside = std::strtoul(end, &end, 10);
        range.count = std::strtoul(end, &end, 10);
        map.push_back(range);
        p = end;
    }
    return is_unmapped(uid, overflow_uid(), &map);
}

bool system_players_own_group(gid_t gid) {
    const struct passwd *player = getpwuid(geteuid());
    if (!player)
        return false;
    const std::string name = player->pw_name;
    const gid_t primary = player->pw_gid;
    const struct group *group = getgrgid(gid);
    if (!group)
        return is_group_of_one(name, primary, gid, nullptr);
    GroupRecord record{group->gr_name, {}};
    for (char **member = group->gr_mem; *member; ++member)
        record.members.push_back(*member);
    return is_group_of_one(name, primary, gid, &record);
}

std::string system_user_name(uid_t uid) {
    const struct passwd *user = getpwuid(uid);
    return user ? std::string(user->pw_name) : "user " + std::to_string(uid);
}

std::string system_group_name(gid_t gid) {
    const struct group *group = getgrgid(gid);
    return group ? std::string(group->gr_name) : std::to_string(gid);
}

} // namespace

Accounts system_accounts() {
    // Asked anew each time: the player is whoever the process is now.
    return Accounts{geteuid(), system_unmapped, system_players_own_group, system_user_name,
                    system_group_name};
}

Entry entry_details(int fd, const struct stat &st) {
    Entry entry{st.st_uid, st.st_gid, st.st_mode, {}};
    if (!S_ISDIR(st.st_mode) || !(st.st_mode & S_IWGRP) || (st.st_mode & S_IWOTH))
        return entry;
    acl_t list = nullptr;
    // With no list to read, the group class is the owning group.
    if (fd < 0 || access_list(fd, ".", list) != Status::okay) {
        entry.group_class.push_back({GroupClassWriter::owning_group});
        return entry;
    }
    acl_entry_t item;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &item) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(item, &tag) != 0 || acl_get_permset(item, &permissions) != 0 ||
            acl_get_perm(permissions, ACL_WRITE) != 1)
            continue;
        // The mask is the group class's write bit, set, or this would not
        // be asked; the owner's and others' entries are the mode's.
        if (tag == ACL_GROUP_OBJ) {
            entry.group_class.push_back({GroupClassWriter::owning_group});
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            void *qualifier = acl_get_qualifier(item);
            if (!qualifier)
                entry.group_class.push_back({GroupClassWriter::unreadable});
            else if (tag == ACL_USER)
                entry.group_class.push_back(
                    {GroupClassWriter::user, *static_cast<uid_t *>(qualifier)});
            else
                entry.group_class.push_back(
                    {GroupClassWriter::group, *static_cast<gid_t *>(qualifier)});
            acl_free(qualifier);
        }
    }
    acl_free(list);
    return entry;
}

} // namespace safe_path
