// What the platform layer does for the toolkit on Windows: the window's
// icons. Kept apart from the system services, which are built and tested
// without the toolkit's Windows libraries.

#include "platform/toolkit.h"

#include "platform/win32.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

void platform_set_window_icon(Fl_Window *window) {
    // The task bar and Alt+Tab take the big icon, the title bar the small
    // one, each drawn for its size. A pair given to this window alone would
    // not survive: when the toolkit (1.3) registers the window class for
    // its first window, it finds no single icon and puts the system's
    // default in, discarding the pair. So the class gets the big icon, and
    // the pair goes in as what every window of the launcher is given once
    // it exists (its message boxes too). A null handle leaves the system's
    // default application icon.
    Fl_Window::default_icons(launcher_icon(), launcher_small_icon());
    window->icon(launcher_icon());
}

// The primary monitor's top left corner is the desktop's origin.
void platform_main_monitor_point(int &x, int &y) {
    x = 0;
    y = 0;
}

// The toolkit has no server to connect to here: its window class is
// registered when the dialog is first shown.
void platform_connect_toolkit() {}

// A windowed program has no standard error to wait for unless it is given
// one: the toolkit keeps its own warnings and fatal errors.
void platform_prepare_toolkit() {}

// The toolkit's own error handler already shows a message box titled
// "Error" on Windows.
void platform_install_error_box(ErrorBox) {}

void platform_show_with_grab(Fl_Window *popup) {
    Fl::grab(popup);
    popup->show();
}

unsigned long platform_event_time() { return static_cast<unsigned long>(GetMessageTime()); }
