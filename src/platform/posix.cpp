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
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#include "gladmere_icon_rgba.h"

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

// Why the system would not start program, in plain words, and where it
// looked.
static std::string start_failure(int error, const std::string &program) {
    std::string reason;
    struct stat st;
    struct stat here;
    const bool exists = stat(program.c_str(), &st) == 0;
    if (error == ENOENT && (stat(".", &here) != 0 || here.st_nlink == 0))
        reason = "the folder the launcher was started from no longer exists";
    else if (error == ENOENT && exists)
        reason = "the program named on its first line (#!) is missing";
    else if (error == ENOENT)
        reason =
            "it is neither beside the launcher nor in the folder the launcher was started from";
    else if (error == EACCES && exists && S_ISDIR(st.st_mode))
        reason = "it is a folder, not a program";
    else if (error == EACCES)
        reason = "it is not marked as a program that may be run";
    else if (error == ENOEXEC)
        reason = "it is not a program this system can run";
    else
        reason = platform_errno_text(error);

    std::string where = program;
    char cwd[PATH_MAX];
    if (program[0] != '/' && getcwd(cwd, sizeof cwd))
        where = std::string(cwd) + "/" + program.substr(program.compare(0, 2, "./") == 0 ? 2 : 0);
    return reason + " (" + where + ")";
}

bool platform_start_program(char *command_line, std::string &why) {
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

    // The game gets no descriptor of ours but the standard three: the
    // toolkit's wake-up pipe and the X connection must not leak into it.
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc == 0) {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // The C library reports a program the system refuses to run (not
        // executable, no #! line, a folder) here, not in the child.
        char *argv[] = {command_line, nullptr};
        pid_t pid;
        rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    if (rc != 0)
        why = start_failure(rc, program);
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

// The dynamic loader looks in the system's folders and where the program's
// own run path says, never in the working folder.
void platform_load_libraries_from_system_only() {}

// Allegro has one source here: the X server's list (XRandR).
void platform_choose_display_mode_source() {}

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
