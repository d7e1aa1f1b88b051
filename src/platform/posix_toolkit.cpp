// What the platform layer does for the toolkit on Linux: its messages, its
// early connection to the X server, the window's icon. Kept apart from the
// system services, which are built and tested without the toolkit.

#include "platform/toolkit.h"

#include "platform/process.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

void platform_connect_toolkit() {
    // Allegro starts a thread of its own; from then on the C library locks
    // around each getc(), and Xlib reads its half-megabyte compose table one
    // getc() at a time when the toolkit connects, which then takes several
    // milliseconds longer.
    fl_open_display();
}

static ErrorBox shown_error_box = nullptr;

static void error_box(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(4096, format, args);
    va_end(args);
    shown_error_box("Error", text);
}

void platform_install_error_box(ErrorBox show) {
    shown_error_box = show;
    Fl::error = error_box;
}
