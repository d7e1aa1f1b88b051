// POSIX implementation of the platform layer (Linux and other X11 systems):
// the system services. The parts that talk to the toolkit are in
// posix_toolkit.cpp.

#include "platform/common.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// The environment the launcher was started with, and whether it was the
// launcher that ignores SIGPIPE: both as the game is to get them.
static std::vector<std::string> start_environment;
static bool environment_kept = false;
static bool sigpipe_ignored_here = false;

void platform_prepare_process() {
    // Started with 2>&-, the first file or connection opened would be
    // descriptor 2, and every message meant for standard error would go into
    // it: into the X connection, as the toolkit's or Allegro's comes first.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one: those below are open by now.
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd > fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }

    // A standard error whose reader has gone must not end the launcher
    // before the player has seen why in a box; the write fails instead.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old = {};
    if (sigaction(SIGPIPE, &ignore, &old) == 0)
        sigpipe_ignored_here = old.sa_handler != SIG_IGN;

    // The toolkit puts FLTK_SCHEME into the environment when it shows the
    // dialog, for programs it starts; the game is not one of its programs.
    for (char **variable = environ; variable && *variable; ++variable)
        start_environment.emplace_back(*variable);
    environment_kept = true;
}

void platform_write_error(const std::string &text) {
    // Each piece goes only when the stream says it has room, and a pipe
    // takes up to PIPE_BUF bytes at once when it has.
    const char *rest = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        struct pollfd stream = {STDERR_FILENO, POLLOUT, 0};
        const int ready = poll(&stream, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1 || (stream.revents & POLLOUT) == 0)
            return;
        const ssize_t n = write(STDERR_FILENO, rest, std::min<std::size_t>(left, PIPE_BUF));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        rest += n;
        left -= static_cast<std::size_t>(n);
    }
}

bool platform_file_exists(const char *name) { return access(name, F_OK) == 0; }

char platform_path_separator() { return '/'; }

bool platform_make_directory(const char *path) {
    // Settings are private to the player, as the XDG base-directory rules ask.
    const mode_t mode = 0700;
    std::string partial;
    const char *p = path;
    while (*p) {
        const char *slash = std::strchr(p + 1, '/');
        const char *end = slash ? slash : p + std::strlen(p);
        partial.assign(path, end - path);
        p = end;
        if (partial == "/" || partial.empty())
            continue;
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory holding the running executable, with a trailing '/', or an
// empty string when it cannot be found.
static std::string own_directory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string exe(buf, n);
    std::string::size_type slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string platform_working_folder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string platform_launcher_folder() {
    std::string folder = own_directory();
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

Lookup platform_look_up(const std::string &folder, const char *name, std::string &why) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Lookup::nothing;
        why = error == EACCES ? reason::may_not_look_into : platform_errno_text(error);
        return Lookup::blocked;
    }
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
        const int error = errno;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        why = n > 0 && static_cast<std::size_t>(n) < sizeof target
                  ? "is a link to " + std::string(target, static_cast<std::size_t>(n)) + ", "
                  : "is a link to something ";
        if (error == ENOENT || error == ENOTDIR)
            why += "which does not exist";
        else if (error == ELOOP)
            why += "which leads round in a circle";
        else if (error == EACCES)
            why += "which you are not allowed to reach";
        else
            why += "which cannot be reached (" + platform_errno_text(error) + ")";
    }
    return Lookup::found;
}

// The program that must run a program of ours first: an ELF program's
// loader, named in its header. Empty when the file is no such program.
static std::string elf_loader(const std::string &program) {
    const int fd = open(program.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string loader;
    unsigned char ident[EI_NIDENT];
    const auto read_at = [fd](void *buffer, std::size_t size, off_t offset) {
        return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
    };
    if (read_at(ident, sizeof ident, 0) && std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
        // Both classes have the same fields; only their sizes differ.
        const auto find_loader = [&](auto header, auto program_header) {
            if (!read_at(&header, sizeof header, 0))
                return;
            for (unsigned i = 0; i < header.e_phnum; ++i) {
                if (!read_at(&program_header, sizeof program_header,
                             static_cast<off_t>(header.e_phoff) +
                                 static_cast<off_t>(i) * header.e_phentsize))
                    return;
                if (program_header.p_type != PT_INTERP || program_header.p_filesz > PATH_MAX)
                    continue;
                std::string text(program_header.p_filesz, '\0');
                if (read_at(&text[0], text.size(), static_cast<off_t>(program_header.p_offset)))
                    loader = text.substr(0, text.find('\0'));
                return;
            }
        };
        if (ident[EI_CLASS] == ELFCLASS32)
            find_loader(Elf32_Ehdr{}, Elf32_Phdr{});
        else if (ident[EI_CLASS] == ELFCLASS64)
            find_loader(Elf64_Ehdr{}, Elf64_Phdr{});
    }
    close(fd);
    return loader;
}

// True when program is a script that names its interpreter on its first line.
static bool has_interpreter_line(const std::string &program) {
    const int fd = open(program.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char start[2] = {};
    const bool script =
        fd >= 0 && read(fd, start, sizeof start) == 2 && start[0] == '#' && start[1] == '!';
    if (fd >= 0)
        close(fd);
    return script;
}

// Why the system would not start program, in plain words, and where it
// looked; not_found when no program of that name could be found there.
static std::string start_failure(int error, const std::string &program, bool &not_found) {
    std::string cause;
    struct stat st;
    struct stat here;
    const bool exists = stat(program.c_str(), &st) == 0;
    const std::string::size_type slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash + 1);
    not_found = false;
    if (error == ENOENT && (stat(".", &here) != 0 || here.st_nlink == 0)) {
        cause = reason::working_folder_gone;
    } else if (error == ENOENT && exists) {
        // The system reports a missing interpreter or loader as a missing
        // program, though the program is there.
        const std::string loader = elf_loader(program);
        if (has_interpreter_line(program))
            cause = "the program named on its first line (#!) is missing";
        else if (!loader.empty())
            cause = "it needs " + loader + ", which is missing";
        else
            cause = "a program or library it needs is missing";
    } else if (error == ENOENT || (error == EACCES && access(folder.c_str(), X_OK) != 0)) {
        // Not even looked for, in a folder the player may not search.
        not_found = true;
        cause = reason::program_not_found;
    } else if (error == EACCES && exists && S_ISDIR(st.st_mode)) {
        cause = "it is a folder, not a program";
    } else if (error == EACCES) {
        cause = "it is not marked as a program that may be run";
    } else if (error == ENOEXEC) {
        cause = reason::cannot_run;
    } else {
        cause = platform_errno_text(error);
    }

    std::string where = program;
    const std::string cwd = platform_working_folder();
    if (program[0] != '/' && !cwd.empty())
        where = cwd + "/" + program.substr(program.compare(0, 2, "./") == 0 ? 2 : 0);
    return cause + " (" + where + ")";
}

bool platform_start_program(char *command_line, std::string &why, bool *not_found) {
    // The player's system looks for a program started by name in the
    // launcher's own directory before the current one; do the same, and never
    // consult $PATH or a shell.
    std::string program;
    if (std::strchr(command_line, '/')) {
        program = command_line;
    } else {
        const std::string directory = own_directory();
        const std::string beside_launcher = directory + command_line;
        if (!directory.empty() && access(beside_launcher.c_str(), F_OK) == 0)
            program = beside_launcher;
        else
            program = std::string("./") + command_line;
    }

    // The environment as the launcher got it, not as its libraries left it.
    std::vector<char *> environment;
    if (environment_kept) {
        for (std::string &variable : start_environment)
            environment.push_back(&variable[0]);
        environment.push_back(nullptr);
    }

    // The game gets no descriptor of ours but the standard three: the
    // toolkit's wake-up pipe and the X connection must not leak into it.
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc == 0) {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // SIGPIPE as the launcher found it: only the launcher ignores it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (sigpipe_ignored_here) {
            sigset_t restored;
            sigemptyset(&restored);
            sigaddset(&restored, SIGPIPE);
            posix_spawnattr_setsigdefault(&attributes, &restored);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        }
        // The C library reports a program the system refuses to run (not
        // executable, no #! line, a folder) here, not in the child.
        char *argv[] = {command_line, nullptr};
        pid_t pid;
        rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv,
                         environment_kept ? environment.data() : environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    bool missing = false;
    if (rc != 0)
        why = start_failure(rc, program, missing);
    if (not_found)
        *not_found = missing;
    return rc == 0;
}

// X has no scaling of its own to keep.
void platform_keep_system_scaling() {}

// The dynamic loader looks in the system's folders and where the program's
// own run path says, never in the working folder.
void platform_load_libraries_from_system_only() {}

// Allegro has one source here: the X server's list (XRandR).
void platform_choose_display_mode_source() {}

// ---------------------------------------------------------------------------
// Replacing a file safely among other users

namespace {

// Closes what it holds when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

std::string user_name(uid_t uid) {
    const struct passwd *user = getpwuid(uid);
    return user ? std::string(user->pw_name) : "user " + std::to_string(uid);
}

std::string group_name(gid_t gid) {
    const struct group *group = getgrgid(gid);
    return group ? std::string(group->gr_name) : std::to_string(gid);
}

// True unless the player is the group's only possible member, as with the
// group of one that many systems give each account. A group the system
// cannot describe counts as shared.
bool group_has_others(gid_t gid) {
    const uid_t me = geteuid();
    const struct passwd *player = getpwuid(me);
    if (!player)
        return true;
    const std::string my_name = player->pw_name;
    const struct group *group = getgrgid(gid);
    if (!group)
        return true;
    for (char **member = group->gr_mem; *member; ++member)
        if (my_name != *member)
            return true;
    // Accounts whose own group it is are members without being listed.
    bool others = false;
    setpwent();
    while (const struct passwd *account = getpwent())
        if (account->pw_gid == gid && account->pw_uid != me) {
            others = true;
            break;
        }
    endpwent();
    return others;
}

// How another user could change an entry on the way to the file: replace or
// redirect it, or what it holds. Nothing when only the player and root can.
// The owner of an entry can change it at will; a folder that others may
// write to lets them swap what is in it, unless its sticky bit keeps each
// entry to its owner (as in /tmp), and then the entry's owner is what
// counts.
std::string others_could_change(const struct stat &st) {
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return "it belongs to " + user_name(st.st_uid);
    if (!S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX))
        return std::string();
    if (st.st_mode & S_IWOTH)
        return "everyone may write to it";
    if ((st.st_mode & S_IWGRP) && group_has_others(st.st_gid))
        return "the group " + group_name(st.st_gid) + " may write to it";
    return std::string();
}

const char *const changed_meanwhile = "it was changed while the settings were being saved";

std::string joined(const std::string &folder, const std::string &name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Where the file lies once the links on the way are followed.
struct Place {
    Descriptor folder;         // held open: everything after works relative to it
    std::string folder_path;   // as the links led, for the player and for tidying up
    std::string name;          // the file's name in it
    bool through_link = false; // the name the path ends in was a link
    bool exists = false;
    struct stat st {}; // the file's, when it exists
};

// Not O_PATH everywhere: other systems have no such flag, and reading the
// folder is allowed wherever the player keeps settings.
#ifdef O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// Goes from the root to the file that path names one entry at a time,
// following links as the system would, and stops at the first folder, link
// or file that another user could change. Each folder is opened relative to
// the one before, so what was checked is what is used.
bool find_place(const char *path, Place &place, ReplaceFailure &failure) {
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

    std::vector<std::string> ahead; // the names still to go, the next one last
    const auto push_names = [&ahead](const std::string &text) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i <= text.size();) {
            const std::size_t slash = std::min(text.find('/', i), text.size());
            if (slash > i)
                names.push_back(text.substr(i, slash - i));
            i = slash + 1;
        }
        ahead.insert(ahead.end(), names.rbegin(), names.rend());
    };
    const auto unsafe = [&failure](const std::string &what, const std::string &why) {
        failure = {ReplaceFailure::unsafe, what, why};
        return false;
    };
    // A folder that cannot be entered or made a file in: named when a link
    // led there.
    const auto cannot_create = [&](const std::string &folder, int error) {
        if (error == ENAMETOOLONG)
            failure = {ReplaceFailure::too_long, std::string(),
                       "one of its names is longer than the " + std::to_string(NAME_MAX) +
                           " characters allowed"};
        else
            failure = {ReplaceFailure::creating, place.through_link ? folder : std::string(),
                       platform_errno_text(error)};
        return false;
    };
    const auto enter_root = [&]() {
        place.folder.reset(open("/", folder_flags));
        place.folder_path = "/";
        struct stat st;
        if (place.folder.get() < 0 || fstat(place.folder.get(), &st) != 0)
            return cannot_create("/", errno);
        const std::string why = others_could_change(st);
        return why.empty() || unsafe("the folder /", why);
    };

    if (!enter_root())
        return false;
    push_names(full);
    int links = 0;
    while (!ahead.empty()) {
        const std::string name = ahead.back();
        ahead.pop_back();
        const bool last = ahead.empty();
        if (name == ".")
            continue;
        if (name == "..") {
            const std::string::size_type slash = place.folder_path.rfind('/');
            const std::string parent = slash == 0 ? "/" : place.folder_path.substr(0, slash);
            place.folder.reset(openat(place.folder.get(), "..", folder_flags));
            struct stat st;
            if (place.folder.get() < 0 || fstat(place.folder.get(), &st) != 0)
                return cannot_create(parent, errno);
            place.folder_path = parent;
            const std::string why = others_could_change(st);
            if (!why.empty())
                return unsafe("the folder " + parent, why);
            if (last)
                return cannot_create(parent, EISDIR);
            continue;
        }
        const std::string here = joined(place.folder_path, name);
        struct stat st;
        if (fstatat(place.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT && last) {
                place.name = name;
                return true;
            }
            return cannot_create(error == ENOENT ? here : place.folder_path, error);
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string why = others_could_change(st);
            if (!why.empty())
                return unsafe("the link " + here, why);
            // As many links as the system itself follows.
            if (++links > 40) {
                failure = {ReplaceFailure::replacing, std::string(), platform_errno_text(ELOOP)};
                return false;
            }
            char target[PATH_MAX];
            const ssize_t n = readlinkat(place.folder.get(), name.c_str(), target, sizeof target);
            if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
                return cannot_create(place.folder_path, n < 0 ? errno : ENAMETOOLONG);
            if (last)
                place.through_link = true;
            const std::string leads_to(target, static_cast<std::size_t>(n));
            push_names(leads_to);
            if (leads_to[0] == '/' && !enter_root())
                return false;
            continue;
        }
        const std::string why = others_could_change(st);
        if (!why.empty())
            return unsafe((S_ISDIR(st.st_mode) ? "the folder " : "the file ") + here, why);
        if (last) {
            place.name = name;
            place.exists = true;
            place.st = st;
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return cannot_create(here, ENOTDIR);
        Descriptor next(openat(place.folder.get(), name.c_str(), folder_flags));
        struct stat opened;
        if (next.get() < 0 || fstat(next.get(), &opened) != 0)
            return cannot_create(here, errno);
        // Swapped between the look and the opening: only the player or root
        // can have done that here, but what is used must be what was checked.
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            failure = {ReplaceFailure::creating, place.through_link ? here : std::string(),
                       changed_meanwhile};
            return false;
        }
        place.folder.reset(next.release());
        place.folder_path = here;
    }
    return cannot_create(place.folder_path, EISDIR);
}

} // namespace

// Why the existing file must not be replaced, or nothing when it may be. A
// file the player has taken every write permission from is one they want
// kept as it is; root passes every permission test, so the mode is asked
// first.
static std::string refusal(const Place &place) {
    if (S_ISDIR(place.st.st_mode))
        return reason::is_a_folder;
    // A device or a pipe behind the name is never swapped for a file.
    if (!S_ISREG(place.st.st_mode))
        return reason::not_a_plain_file;
    if ((place.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return reason::read_only;
    if (faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? "you are not allowed to change it" : platform_errno_text(errno);
    return std::string();
}

static bool same_file(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static bool write_all(int fd, const std::string &contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The permissions a file created by an ordinary write would get.
static mode_t default_file_mode() {
    const mode_t mask = umask(077);
    umask(mask);
    return 0666 & ~mask;
}

bool platform_replace_file(const char *path, const std::string &contents, ReplaceFailure &failure) {
    Place place;
    if (!find_place(path, place, failure))
        return false;
    const int folder = place.folder.get();
    const std::string file_path = joined(place.folder_path, place.name);
    const std::string folder_named = place.through_link ? place.folder_path : std::string();
    const std::string file_named = place.through_link ? file_path : std::string();
    if (place.exists) {
        const std::string why = refusal(place);
        if (!why.empty()) {
            failure = {ReplaceFailure::replacing, file_named, why};
            return false;
        }
    }
    remove_abandoned_temporaries(place.folder_path, place.name);

    // Made here and now, never through a link, and only the player's until
    // it is complete.
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 10 && file.get() < 0; ++attempt) {
        temporary = temporary_name_for(place.name);
        file.reset(openat(folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (file.get() < 0 && errno != EEXIST)
            break;
    }
    if (file.get() < 0) {
        failure = {ReplaceFailure::creating, folder_named, platform_errno_text(errno)};
        return false;
    }
    const auto fail = [&](ReplaceFailure::Step step, const std::string &what,
                          const std::string &why) {
        failure = {step, what, why};
        unlinkat(folder, temporary.c_str(), 0);
        return false;
    };

    if (!write_all(file.get(), contents))
        return fail(ReplaceFailure::writing, std::string(), platform_errno_text(errno));
    if (place.exists) {
        // Owner and group first: changing them can clear the set-ID bits,
        // which the mode then puts back. Only root may give the file to its
        // old owner, and only a group the player is in can be kept;
        // otherwise the file stays the player's own.
        if (fchown(file.get(), place.st.st_uid, place.st.st_gid) != 0 &&
            fchown(file.get(), static_cast<uid_t>(-1), place.st.st_gid) != 0) {
            // Neither is a failure: the save goes on with the file as it is.
        }
    }
    // Never leave the settings more open than the player had them.
    if (fchmod(file.get(), place.exists ? place.st.st_mode & 07777 : default_file_mode()) != 0)
        return fail(ReplaceFailure::replacing, file_named, platform_errno_text(errno));
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    if (fsync(file.get()) != 0)
        return fail(ReplaceFailure::writing, std::string(), platform_errno_text(errno));

    // Only the player and root can change this folder, but the name must
    // still hold the file written, and the file replaced must be the one
    // checked.
    struct stat written;
    struct stat named;
    struct stat now;
    const bool still_there = fstat(file.get(), &written) == 0 &&
                             fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                             same_file(written, named);
    const int found = fstatat(folder, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW);
    const bool unchanged =
        place.exists ? found == 0 && same_file(now, place.st) : found != 0 && errno == ENOENT;
    if (!still_there || !unchanged)
        return fail(ReplaceFailure::replacing, file_named, changed_meanwhile);
    file.reset();

    // Where there was no file, nothing that appeared since is replaced.
    int renamed = place.exists ? renameat(folder, temporary.c_str(), folder, place.name.c_str())
                               : renameat2(folder, temporary.c_str(), folder, place.name.c_str(),
                                           RENAME_NOREPLACE);
    if (renamed != 0 && !place.exists && (errno == EINVAL || errno == ENOSYS))
        renamed = renameat(folder, temporary.c_str(), folder, place.name.c_str());
    if (renamed != 0) {
        const int error = errno;
        return fail(ReplaceFailure::replacing, file_named,
                    error == EBUSY    ? "another file is mounted over it"
                    : error == EEXIST ? changed_meanwhile
                                      : platform_errno_text(error));
    }

    // The new name too must be on the disk.
    Descriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() >= 0)
        fsync(readable.get());
    return true;
}

FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why) {
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A folder of the path that is a file means nothing is there either,
        // and nothing can be under a name too long for the system.
        if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG)
            return FileRead::missing;
        why = error == EACCES ? reason::may_not_read : platform_errno_text(error);
        return FileRead::failed;
    }
    struct stat st;
    FileRead result = FileRead::failed;
    if (fstat(fd, &st) != 0)
        why = platform_errno_text(errno);
    else if (!S_ISREG(st.st_mode))
        why = S_ISDIR(st.st_mode) ? reason::is_a_folder : reason::not_a_plain_file;
    else
        result = read_whole_file(
            static_cast<std::size_t>(std::min<unsigned long long>(st.st_size, limit + 1ULL)), limit,
            contents, why, [&](char *buffer, std::size_t room) -> long long {
                ssize_t n;
                do
                    n = read(fd, buffer, room);
                while (n < 0 && errno == EINTR);
                if (n < 0)
                    why = platform_errno_text(errno);
                return n;
            });
    close(fd);
    return result;
}
