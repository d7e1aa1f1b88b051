// The walk that holds every folder on the way to the settings open while it
// checks it by the rule of posix_trust.cpp.

#include "platform/posix_safe_path.h"

#include "platform/reasons.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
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

Status access_list(int folder, const std::string &name, acl_t &list) {
    list = nullptr;
    Descriptor entry(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0)
        return Status::failed;
    const std::string through_proc = "/proc/self/fd/" + std::to_string(entry.get());
    list = acl_get_file(through_proc.c_str(), ACL_TYPE_ACCESS);
    if (!list && errno == ENOENT) {
        Descriptor readable(
            openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (readable.get() >= 0)
            list = acl_get_fd(readable.get());
    }
    if (list)
        return Status::okay;
    return errno == ENOTSUP || errno == EOPNOTSUPP ? Status::not_found : Status::failed;
}

// ---------------------------------------------------------------------------
// The walk

namespace {

constexpr int folder_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// As many links as the system itself follows.
constexpr int most_links = 40;

class Walker {
  public:
    Walker(Walk how, Place &place, Failure &failure)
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
        return cannot(Failure::creating, place_.folder_path, EISDIR);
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
        failure_ = {Failure::unsafe, what, why};
        return false;
    }

    // A folder that cannot be entered, followed to, or made a file in:
    // named when a link led there, or when folders are being made.
    bool cannot(Failure::Step step, const std::string &folder, int error) {
        if (error == ENAMETOOLONG)
            failure_ = {Failure::too_long, std::string(),
                        "one of its names is longer than the " + std::to_string(NAME_MAX) +
                            " characters allowed"};
        else
            failure_ = errno_failure(
                step, place_.through_link || how_ == Walk::making_folders ? folder : std::string(),
                error);
        return false;
    }

    // Makes fd the folder the walk is in, once the rule allows it.
    bool enter_folder(int fd, const std::string &path, Openness in) {
        Descriptor folder(fd);
        struct stat st;
        if (folder.get() < 0 || fstat(folder.get(), &st) != 0)
            return cannot(Failure::entering, path, errno);
        std::string why;
        if (others_could_change(entry_details(folder.get(), st), in, system_accounts(), openness_,
                                why))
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
            return cannot(Failure::creating, parent, EISDIR);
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
            return cannot(Failure::entering, error == ENOENT ? here : place_.folder_path, error);
        }
        Openness ignored;
        if (S_ISLNK(st.st_mode)) {
            std::string why;
            return others_could_change(entry_details(-1, st), openness_, system_accounts(), ignored,
                                       why)
                       ? unsafe("the link " + here, why)
                       : follow_link(name);
        }
        const bool at_file = last() && how_ == Walk::to_file;
        if (S_ISDIR(st.st_mode) && !at_file)
            return open_folder(name, here, st);
        if (how_ == Walk::making_folders) {
            failure_ = errno_failure(Failure::making, here, ENOTDIR);
            return false;
        }
        if (!at_file)
            return cannot(Failure::entering, here, ENOTDIR);
        // What stands where the file should is the caller's to judge.
        std::string why;
        if (others_could_change(entry_details(-1, st), openness_, system_accounts(), ignored, why))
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
            failure_ = errno_failure(Failure::following, std::string(), ELOOP);
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = readlinkat(place_.folder.get(), name.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return cannot(Failure::following, place_.folder_path, n < 0 ? errno : ENAMETOOLONG);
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
            failure_ = {Failure::entering, place_.through_link ? here : std::string(),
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
                return cannot(Failure::making, here, error);
            failure_ = errno_failure(Failure::making, here, error);
            return false;
        }
        // Taken again as a name that exists: a folder someone else made at
        // the same moment is judged as any other.
        ahead_.push_back(name);
        return true;
    }

    Walk how_;
    Place &place_;
    Failure &failure_;
    std::vector<std::string> ahead_;       // the names still to go, the next one last
    Openness openness_ = Openness::closed; // of the folder the walk is in
    int links_ = 0;
    bool done_ = false;
};

} // namespace

bool walk(const char *path, Walk how, Place &place, Failure &failure) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            failure = errno_failure(Failure::entering, std::string(), errno);
            return false;
        }
        full = joined(cwd, full);
    }
    // The system looks up no longer name (and reading the file by its name
    // gave up for the same reason), though one entry at a time could.
    if (full.size() >= PATH_MAX) {
        failure = {Failure::too_long, std::string(),
                   "it has " + std::to_string(full.size()) + " characters, and at most " +
                       std::to_string(PATH_MAX - 1) + " are allowed"};
        return false;
    }
    return Walker(how, place, failure).run(full);
}

} // namespace safe_path
