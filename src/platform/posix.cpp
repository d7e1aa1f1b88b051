// POSIX implementation of the platform layer (Linux and other X11 systems).

#include "platform/common.h"
#include "platform/platform.h"
#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#include "gladmere_icon_rgba.h"

// The environment the launcher was started with, and whether it was the
// launcher that ignores SIGPIPE: both as the game is to get them.
static std::vector<std::string> start_environment;
static bool environment_kept = false;
static bool sigpipe_ignored_here = false;

static void toolkit_warning(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform_write_error(std::string(text) + "\n");
}

// As the toolkit's own, "Can't open display" among them, but never waiting.
static void toolkit_fatal(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform_write_error(std::string(text) + "\n");
    std::exit(1);
}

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

    Fl::warning = toolkit_warning;
    Fl::fatal = toolkit_fatal;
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
        why = error == EACCES ? "you are not allowed to look into it" : platform_errno_text(error);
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
    std::string reason;
    struct stat st;
    struct stat here;
    const bool exists = stat(program.c_str(), &st) == 0;
    const std::string::size_type slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash + 1);
    not_found = false;
    if (error == ENOENT && (stat(".", &here) != 0 || here.st_nlink == 0)) {
        reason = "the folder the launcher was started from no longer exists";
    } else if (error == ENOENT && exists) {
        // The system reports a missing interpreter or loader as a missing
        // program, though the program is there.
        const std::string loader = elf_loader(program);
        if (has_interpreter_line(program))
            reason = "the program named on its first line (#!) is missing";
        else if (!loader.empty())
            reason = "it needs " + loader + ", which is missing";
        else
            reason = "a program or library it needs is missing";
    } else if (error == ENOENT || (error == EACCES && access(folder.c_str(), X_OK) != 0)) {
        // Not even looked for, in a folder the player may not search.
        not_found = true;
        reason =
            "it is neither beside the launcher nor in the folder the launcher was started from";
    } else if (error == EACCES && exists && S_ISDIR(st.st_mode)) {
        reason = "it is a folder, not a program";
    } else if (error == EACCES) {
        reason = "it is not marked as a program that may be run";
    } else if (error == ENOEXEC) {
        reason = "it is not a program this system can run";
    } else {
        reason = platform_errno_text(error);
    }

    std::string where = program;
    const std::string cwd = platform_working_folder();
    if (program[0] != '/' && !cwd.empty())
        where = cwd + "/" + program.substr(program.compare(0, 2, "./") == 0 ? 2 : 0);
    return reason + " (" + where + ")";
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

void platform_set_window_icon(Fl_Window *window) {
    // Every size drawn for a title bar or a task bar, so the desktop picks
    // one instead of shrinking the largest. The pixels were decoded from the
    // PNGs when the launcher was built, not on every start.
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    std::vector<const Fl_RGB_Image *> pointers;
    for (const Gladmere_Icon &icon : gladmere_icons) {
        images.emplace_back(new Fl_RGB_Image(icon.rgba, icon.size, icon.size, 4));
        pointers.push_back(images.back().get());
    }
    window->icons(pointers.data(), static_cast<int>(pointers.size())); // the window keeps copies
}

void platform_connect_toolkit() {
    // Allegro starts a thread of its own; from then on the C library locks
    // around each getc(), and Xlib reads its half-megabyte compose table one
    // getc() at a time when the toolkit connects, which then takes several
    // milliseconds longer.
    fl_open_display();
}

// X has no scaling of its own to keep.
void platform_keep_system_scaling() {}

static void error_box(const char *format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    show_message_box("Error", text);
}

void platform_install_error_box() { Fl::error = error_box; }

// Why the file at path must not be rewritten, or nothing when it may be. A
// file the player has taken every write permission from is one they want
// kept as it is; root passes every permission test, so the mode is asked
// first.
static std::string refusal(const char *path, const struct stat &st) {
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    // A device or a pipe behind the name is never swapped for a file.
    if (!S_ISREG(st.st_mode))
        return "it is not a plain file";
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "it is read-only";
    if (access(path, W_OK) != 0)
        return errno == EACCES ? "you are not allowed to change it" : platform_errno_text(errno);
    return std::string();
}

bool platform_replace_file(const char *temp_name, const char *target, std::string &why) {
    const int fd = open(temp_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = platform_errno_text(errno);
        return false;
    }
    bool ok = true;
    struct stat old;
    if (stat(target, &old) == 0) {
        why = refusal(target, old);
        ok = why.empty();
        if (ok) {
            // Owner and group first: changing them can clear the set-ID
            // bits, which the mode then puts back. Only root may give the
            // file to its old owner, and only a group the player is in can
            // be kept; otherwise the file stays the player's own.
            if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
                fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            }
            // Never leave the settings more open than the player had them.
            if (fchmod(fd, old.st_mode & 07777) != 0) {
                why = platform_errno_text(errno);
                ok = false;
            }
        }
    }
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    if (ok && fsync(fd) != 0) {
        why = platform_errno_text(errno);
        ok = false;
    }
    close(fd);
    if (ok && rename(temp_name, target) != 0) {
        why = platform_errno_text(errno);
        ok = false;
    }
    if (!ok)
        return false;

    std::string dir(target);
    std::string::size_type slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash + 1);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why) {
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A folder of the path that is a file means nothing is there either.
        if (error == ENOENT || error == ENOTDIR)
            return FileRead::missing;
        why = error == EACCES ? "you are not allowed to read it" : platform_errno_text(error);
        return FileRead::failed;
    }
    struct stat st;
    FileRead result = FileRead::failed;
    if (fstat(fd, &st) != 0)
        why = platform_errno_text(errno);
    else if (!S_ISREG(st.st_mode))
        why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a plain file";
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

std::string platform_resolve_links(const char *path) {
    std::string current = path;
    // As many links as the system itself follows. A circle stops here; no
    // file can be read through one, so nothing is saved through it either.
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            break;
        // A relative target is taken from the link's own folder.
        const std::string::size_type slash = current.rfind('/');
        if (target[0] == '/')
            current.clear();
        else
            current.erase(slash == std::string::npos ? 0 : slash + 1);
        current.append(target, static_cast<std::size_t>(n));
    }
    return current;
}
