// Windows implementation of the platform layer: the parts that talk to the
// toolkit. Kept apart from win32.cpp so that the system services can be
// built and tested without the toolkit's Windows libraries.

#include "platform/platform.h"
#include "platform/win32.h"

#include <FL/Fl_Window.H>

void platform_set_window_icon(Fl_Window *window) {
    // The toolkit uses the handle for the title bar and the task bar alike; a
    // null handle leaves the system's default application icon.
    window->icon(launcher_icon());
}

// The toolkit has no server to connect to here: its window class is
// registered when the dialog is first shown.
void platform_connect_toolkit() {}

// The toolkit's own error handler already shows a message box titled
// "Error" on Windows.
void platform_install_error_box() {}
