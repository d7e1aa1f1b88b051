// What the platform layer does for the toolkit on Linux: its messages, its
// early connection to the X server, the window's icon. Kept apart from the
// system services, which are built and tested without the toolkit.

#include "platform/toolkit.h"

#include "platform/process.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "gladmere_icon_rgba.h"

// The toolkit's printf-like message, cut to size - 1 bytes.
static std::string formatted(std::size_t size, const char *format, va_list args) {
    std::vector<char> text(size);
    vsnprintf(text.data(), size, format, args);
    return text.data();
}

static void toolkit_warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    platform_write_error(formatted(1024, format, args) + "\n");
    va_end(args);
}

// As the toolkit's own, "Can't open display" among them, but never waiting.
static void toolkit_fatal(const char *format, ...) {
    va_list args;
    va_start(args, format);
    platform_write_error(formatted(1024, format, args) + "\n");
    va_end(args);
    std::exit(1);
}

void platform_prepare_toolkit() {
    Fl::warning = toolkit_warning;
    Fl::fatal = toolkit_fatal;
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

// What Xlib writes to standard error while it connects, such as a server's
// refusal ("Authorization required, ..."), is held back in a pipe: it
// belongs in the launcher's own line when the connection fails, and is
// passed on as it was when it succeeds.
static int held_standard_error = -1;
static int held_text = -1;

static void hold_standard_error() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    held_standard_error = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (held_standard_error < 0 || dup2(pipe_ends[1], STDERR_FILENO) < 0) {
        if (held_standard_error >= 0)
            close(held_standard_error);
        held_standard_error = -1;
        close(pipe_ends[0]);
    } else {
        held_text = pipe_ends[0];
    }
    close(pipe_ends[1]);
}

// Puts standard error back, and gives what was written to it meanwhile.
static std::string release_standard_error() {
    if (held_standard_error < 0)
        return std::string();
    // stdio's stderr has no buffer, so nothing of it is left behind.
    dup2(held_standard_error, STDERR_FILENO);
    close(held_standard_error);
    held_standard_error = -1;
    std::string text;
    char piece[1024];
    ssize_t n;
    while ((n = read(held_text, piece, sizeof piece)) > 0)
        text.append(piece, static_cast<std::size_t>(n));
    close(held_text);
    held_text = -1;
    return text;
}

// What the launcher needs to show anything, and what it had: the toolkit's
// own words ("Can't open display: ") name neither the program nor, with
// DISPLAY unset, any display at all.
static void no_display(const char *, ...) {
    std::string said = release_standard_error();
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    std::replace(said.begin(), said.end(), '\n', ' ');
    const char *name = std::getenv("DISPLAY");
    std::string why;
    if (name && *name)
        why = std::string("the X display \"") + name + "\" " +
              (said.empty() ? "could not be opened" : "refused the connection: " + said);
    else if (const char *wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        why = "DISPLAY is not set: this Wayland session offers no Xwayland";
    else
        why = "DISPLAY is not set";
    platform_write_error("gladmere-launcher: cannot show the dialog: it needs an X display "
                         "(X11, or Xwayland under Wayland), and " +
                         why + "\n");
    std::exit(1);
}

// The toolkit ends the program itself after this error, the only one that
// opening a font raises: no font at all, as in a sandbox or a broken font
// set-up.
static void no_font(const char *, ...) {
    platform_write_error("gladmere-launcher: cannot show the dialog: no font was found to draw "
                         "it with (fontconfig finds none; see FONTCONFIG_FILE and fc-list)\n");
    std::exit(1);
}

void platform_connect_toolkit() {
    // Allegro starts a thread of its own; from then on the C library locks
    // around each getc(), and Xlib reads its half-megabyte compose table one
    // getc() at a time when the toolkit connects, which then takes several
    // milliseconds longer.
    Fl::fatal = no_display;
    hold_standard_error();
    fl_open_display();
    platform_write_error(release_standard_error());
    Fl::fatal = toolkit_fatal;

    // A held key's repeats come as presses alone, with one release when the
    // key is let go. Otherwise the server sends a release before each
    // repeat, which the toolkit pairs with the press after it only when
    // that press has already arrived; on a busy machine it has not, and the
    // repeat of the key that asked for a save reads as a new press, which
    // answers the box the save opened before the player has seen it.
    XkbSetDetectableAutoRepeat(fl_display, True, nullptr);

    // A box that says what is wrong needs a font too: without one, every
    // box would raise the same error again. So the dialog's font is opened
    // now, before any box can be shown.
    void (*error)(const char *, ...) = Fl::error;
    Fl::error = no_font;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    Fl::error = error;
}

void platform_main_monitor_point(int &x, int &y) {
    // The X server lists the primary output first among the monitors it
    // reports (RandR's Xinerama), and so does the toolkit.
    int w, h;
    Fl::screen_xywh(x, y, w, h, 0);
    x += w / 2;
    y += h / 2;
}

static ErrorBox shown_error_box = nullptr;

static void error_box(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(4096, format, args);
    va_end(args);
    // An error raised while the box is being shown would otherwise show
    // another box, which may need just what failed: it goes to standard
    // error alone.
    static bool showing = false;
    if (showing) {
        platform_write_error("gladmere-launcher: Error: " + text + "\n");
        return;
    }
    showing = true;
    shown_error_box("Error", text);
    showing = false;
}

void platform_install_error_box(ErrorBox show) {
    shown_error_box = show;
    Fl::error = error_box;
}

void platform_show_with_grab(Fl_Window *popup) {
    popup->show();
    Fl::grab(popup);
}

unsigned long platform_event_time() { return fl_event_time; }
