// Whom the launcher trusts on the way to its settings, and the walk that
// holds every folder on that way open while it checks it.

#include "platform/posix_safe_path.h"

#include "platform/common.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/acl.h>
#include <unistd.h>
#include <vector>

namespace safe_path {

void Descriptor::reset(int fd) {
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

const char *const changed_meanwhile = "it was changed while the settings were being saved";

std::string joined(const std::string &folder, const std::string &name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

ListRead access_list(int folder, const std::string &name, acl_t &list) {
    list = nullptr;
    Descriptor entry(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0)
        return ListRead::unknown;
    const std::string through_proc = "/proc/self/fd/" + std::to_string(entry.get());
    list = acl_get_file(through_proc.c_str(), ACL_TYPE_ACCESS);
    if (!list && errno == ENOENT) {
        Descriptor readable(
            openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (readable.get() >= 0)
            list = acl_get_fd(readable.get());
    }
    if (list)
        return ListRead::got;
    return errno == ENOTSUP || errno == EOPNOTSUPP ? ListRead::none : ListRead::unknown;
}

namespace {

// ---------------------------------------------------------------------------
// Who is who

// The id the kernel shows for an owner that the user namespace the launcher
// runs in cannot map (a sandbox's or container's view of the host's root
// and other accounts, or a network file system's of an unknown account).
uid_t overflow_uid() {
    static const uid_t id = [] {
        unsigned long value = 65534;
        std::ifstream("/proc/sys/kernel/overflowuid") >> value;
        return static_cast<uid_t>(value);
    }();
    return id;
}

// True when uid is the overflow id standing for an owner this namespace
// cannot map. Outside a user namespace, or in one that maps it, the same
// number is a real account (nobody).
bool unmapped(uid_t uid) {
    if (uid != overflow_uid())
        return false;
    std::ifstream map("/proc/self/uid_map");
    // Without /proc there is no telling: the owner counts as an account.
    if (!map)
        return false;
    unsigned long inside = 0, outside = 0, count = 0;
    while (map >> inside >> outside >> count)
        if (uid >= inside && uid - inside < count)
            return false;
    return true;
}

std::string user_name(uid_t uid) {
    if (unmapped(uid))
        return "an account unknown here, shown as nobody";
    const struct passwd *user = getpwuid(uid);
    return user ? std::string(user->pw_name) : "user " + std::to_string(uid);
}

std::string group_name(gid_t gid) {
    const struct group *group = getgrgid(gid);
    return group ? std::string(group->gr_name) : std::to_string(gid);
}

bool trusted_user(uid_t uid) { return uid == geteuid() || uid == 0; }

// True when nobody but the player can be in the group: the group of one
// that many systems give each account, which carries the account's name, is
// its primary group and lists no other member. Whether yet another account
// has it as its primary group could only be told by listing every account,
// which directory services do not allow; such an account would break the
// very convention that makes the group the player's.
bool players_own_group(gid_t gid) {
    const struct passwd *player = getpwuid(geteuid());
    if (!player || player->pw_gid != gid)
        return false;
    const std::string name = player->pw_name;
    const struct group *group = getgrgid(gid);
    if (!group || name != group->gr_name)
        return false;
    for (char **member = group->gr_mem; *member; ++member)
        if (name != *member)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Who may write to a folder

// Why others than the player may write to a folder: its mode's bits, or,
// where it has an access list, each of the list's entries that may write
// (through the list's mask). Empty when nobody else may.
std::string group_class_writers(int fd, const struct stat &st);

std::string writers(int fd, const struct stat &st) {
    if (st.st_mode & S_IWOTH)
        return "everyone may write to it";
    if (st.st_mode & S_IWGRP)
        return group_class_writers(fd, st);
    // Without the group class's write bit, which is the mask of an access
    // list, no entry of the list may write either.
    return std::string();
}

std::string owning_group_writes(gid_t gid) {
    return players_own_group(gid) ? std::string()
                                  : "the group " + group_name(gid) + " may write to it";
}

std::string group_class_writers(int fd, const struct stat &st) {
    acl_t list = nullptr;
    // With no list to read, the group class is the owning group.
    if (fd < 0 || access_list(fd, ".", list) != ListRead::got)
        return owning_group_writes(st.st_gid);

    std::string why;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; why.empty() && acl_get_entry(list, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0 ||
            acl_get_perm(permissions, ACL_WRITE) != 1)
            continue;
        // The mask is the group class's write bit, set, or this would not
        // be asked; the owner's and others' entries are the mode's.
        if (tag == ACL_GROUP_OBJ) {
            why = owning_group_writes(st.st_gid);
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            void *qualifier = acl_get_qualifier(entry);
            if (!qualifier) {
                why = "its access list cannot be read";
            } else if (tag == ACL_USER) {
                const uid_t uid = *static_cast<uid_t *>(qualifier);
                if (!trusted_user(uid))
                    why = "the user " + user_name(uid) + " may write to it";
            } else {
                const gid_t gid = *static_cast<gid_t *>(qualifier);
                if (!players_own_group(gid))
                    why = "the group " + group_name(gid) + " may write to it";
            }
            acl_free(qualifier);
        }
    }
    acl_free(list);
    return why;
}

} // namespace

std::string others_could_change(int fd, const struct stat &st, Openness in, Openness &openness) {
    openness = Openness::closed;
    // The owner may change the entry at will. An owner the namespace cannot
    // map is no sign of another user where only the system could have put
    // the entry; where others may add entries, it could be anyone's.
    const bool system_owned = unmapped(st.st_uid) && in == Openness::closed;
    if (!trusted_user(st.st_uid) && !system_owned)
        return "it belongs to " + user_name(st.st_uid);
    if (!S_ISDIR(st.st_mode))
        return std::string();
    std::string why = writers(fd, st);
    if (why.empty())
        return why;
    // The sticky bit keeps each entry to its owner, as in /tmp.
    if (st.st_mode & S_ISVTX) {
        openness = Openness::sticky;
        return std::string();
    }
    openness = Openness::open;
    return why;
}

// ---------------------------------------------------------------------------
// The walk

namespace {

constexpr int folder_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// As many links as the system itself follows.
constexpr int most_links = 40;

class Walker {
  public:
    Walker(Walk how, Place &place, ReplaceFailure &failure)
        : how_(how), place_(place), failure_(failure) {}

    bool run(const std::string &full) {
        if (!enter_root())
            return false;
        push_names(full);
        while (!ahead_.empty()) {
            const std::string name = ahead_.back();
            ahead_.pop_back();
            if (name == "." || name.empty())
                continue;
            if (!(name == ".." ? go_up() : step_to(name)))
                return false;
            if (done_)
                return true;
        }
        // The path ended in a folder.
        if (how_ == Walk::making_folders)
            return true;
        return cannot_create(place_.folder_path, EISDIR);
    }

  private:
    bool last() const { return ahead_.empty(); }

    // The names of text, to be taken before those already ahead.
    void push_names(const std::string &text) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i <= text.size();) {
            const std::size_t slash = std::min(text.find('/', i), text.size());
            if (slash > i)
                names.push_back(text.substr(i, slash - i));
            i = slash + 1;
        }
        ahead_.insert(ahead_.end(), names.rbegin(), names.rend());
    }

    bool unsafe(const std::string &what, const std::string &why) {
        failure_ = {ReplaceFailure::unsafe, what, why};
        return false;
    }

    // A folder that cannot be entered or made a file in: named when a link
    // led there, or when folders are being made.
    bool cannot_create(const std::string &folder, int error) {
        if (error == ENAMETOOLONG)
            failure_ = {ReplaceFailure::too_long, std::string(),
                        "one of its names is longer than the " + std::to_string(NAME_MAX) +
                            " characters allowed"};
        else
            failure_ = {ReplaceFailure::creating,
                        place_.through_link || how_ == Walk::making_folders ? folder
                                                                            : std::string(),
                        platform_errno_text(error)};
        return false;
    }

    // Makes fd the folder the walk is in, once the rule allows it.
    bool enter_folder(int fd, const std::string &path, Openness in) {
        Descriptor folder(fd);
        struct stat st;
        if (folder.get() < 0 || fstat(folder.get(), &st) != 0)
            return cannot_create(path, errno);
        const std::string why = others_could_change(folder.get(), st, in, openness_);
        if (!why.empty())
            return unsafe("the folder " + path, why);
        place_.folder.reset(folder.release());
        place_.folder_path = path;
        return true;
    }

    bool enter_root() { return enter_folder(open("/", folder_flags), "/", Openness::closed); }

    // "..": the folder that really holds the one the walk is in, whose own
    // entries are all that matters from here on.
    bool go_up() {
        const std::string::size_type slash = place_.folder_path.rfind('/');
        const std::string parent = slash == 0 ? "/" : place_.folder_path.substr(0, slash);
        if (!enter_folder(openat(place_.folder.get(), "..", folder_flags), parent,
                          Openness::closed))
            return false;
        if (last() && how_ == Walk::to_file)
            return cannot_create(parent, EISDIR);
        return true;
    }

    bool step_to(const std::string &name) {
        const std::string here = joined(place_.folder_path, name);
        struct stat st;
        if (fstatat(place_.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT && last() && how_ == Walk::to_file)
                return found(name, nullptr);
            if (error == ENOENT && how_ == Walk::making_folders)
                return make_folder(name, here);
            return cannot_create(error == ENOENT ? here : place_.folder_path, error);
        }
        Openness ignored;
        if (S_ISLNK(st.st_mode)) {
            const std::string why = others_could_change(-1, st, openness_, ignored);
            return why.empty() ? follow_link(name) : unsafe("the link " + here, why);
        }
        const bool at_file = last() && how_ == Walk::to_file;
        if (S_ISDIR(st.st_mode) && !at_file)
            return open_folder(name, here, st);
        if (how_ == Walk::making_folders) {
            failure_ = {ReplaceFailure::making, here, platform_errno_text(ENOTDIR)};
            return false;
        }
        if (!at_file)
            return cannot_create(here, ENOTDIR);
        // What stands where the file should is the caller's to judge.
        const std::string why = others_could_change(-1, st, openness_, ignored);
        if (!why.empty())
            return unsafe((S_ISDIR(st.st_mode) ? "the folder " : "the file ") + here, why);
        return found(name, &st);
    }

    bool found(const std::string &name, const struct stat *st) {
        place_.name = name;
        place_.exists = st != nullptr;
        if (st)
            place_.st = *st;
        done_ = true;
        return true;
    }

    bool follow_link(const std::string &name) {
        if (++links_ > most_links) {
            failure_ = {ReplaceFailure::replacing, std::string(), platform_errno_text(ELOOP)};
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = readlinkat(place_.folder.get(), name.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return cannot_create(place_.folder_path, n < 0 ? errno : ENAMETOOLONG);
        if (last())
            place_.through_link = true;
        const std::string leads_to(target, static_cast<std::size_t>(n));
        push_names(leads_to);
        return leads_to[0] != '/' || enter_root();
    }

    bool open_folder(const std::string &name, const std::string &here, const struct stat &seen) {
        const Openness in = openness_;
        const int fd = openat(place_.folder.get(), name.c_str(), folder_flags);
        struct stat opened;
        if (fd >= 0 && fstat(fd, &opened) == 0 &&
            (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)) {
            // Swapped between the look and the opening: only the player or
            // root can have done that here, but what is used must be what
            // was checked.
            close(fd);
            failure_ = {ReplaceFailure::creating, place_.through_link ? here : std::string(),
                        changed_meanwhile};
            return false;
        }
        return enter_folder(fd, here, in);
    }

    bool make_folder(const std::string &name, const std::string &here) {
        // Settings are private to the player, as the XDG base-directory
        // rules ask.
        if (mkdirat(place_.folder.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            if (error == ENAMETOOLONG)
                return cannot_create(here, error);
            failure_ = {ReplaceFailure::making, here, platform_errno_text(error)};
            return false;
        }
        // Taken again as a name that exists: a folder someone else made at
        // the same moment is judged as any other.
        ahead_.push_back(name);
        return true;
    }

    Walk how_;
    Place &place_;
    ReplaceFailure &failure_;
    std::vector<std::string> ahead_;       // the names still to go, the next one last
    Openness openness_ = Openness::closed; // of the folder the walk is in
    int links_ = 0;
    bool done_ = false;
};

} // namespace

bool walk(const char *path, Walk how, Place &place, ReplaceFailure &failure) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            failure = {ReplaceFailure::creating, std::string(), platform_errno_text(errno)};
            return false;
        }
        full = joined(cwd, full);
    }
    // The system looks up no longer name (and reading the file by its name
    // gave up for the same reason), though one entry at a time could.
    if (full.size() >= PATH_MAX) {
        failure = {ReplaceFailure::too_long, std::string(),
                   "it has " + std::to_string(full.size()) + " characters, and at most " +
                       std::to_string(PATH_MAX - 1) + " are allowed"};
        return false;
    }
    return Walker(how, place, failure).run(full);
}

} // namespace safe_path
