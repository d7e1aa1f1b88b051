// POSIX implementation of the platform layer (Linux and other X11 systems).

#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

bool platform_start_program(char *command_line) {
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
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    char *argv[] = {command_line, nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

void platform_set_window_icon(Fl_Window *window) {
    // The pixels were converted from the XPM when the launcher was built:
    // letting the toolkit convert it here would parse every colour through
    // Xlib's colour database, and open the display for that, on every start.
    Fl_RGB_Image image(gladmere_icon_rgba, gladmere_icon_width, gladmere_icon_height, 4);
    window->icon(&image); // the window keeps its own copy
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

    std::fputs(text, stderr);
    std::fputc('\n', stderr);

    const char *close_label = fl_close;
    fl_close = "OK";
    fl_message_title("Error");
    fl_alert("%s", text);
    fl_close = close_label;
}

void platform_install_error_box() { Fl::error = error_box; }

bool platform_replace_file(const char *temp_name, const char *target) {
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    int fd = open(temp_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    if (!synced || rename(temp_name, target) != 0)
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
