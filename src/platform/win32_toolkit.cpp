// Windows implementation of the platform layer: the parts that talk to the
// toolkit. Kept apart from win32.cpp so that the system services can be
// built and tested without the toolkit's Windows libraries.

#include "platform/platform.h"
#include "platform/win32.h"

#include <FL/Fl_Window.H>

void platform_set_window_icon(Fl_Window *window) {
    // The task bar and Alt+Tab take the big icon, the title bar the small
    // one; a null handle leaves the system's default application icon.
    window->icons(launcher_icon(), launcher_small_icon());
}

// The toolkit's own error handler already shows a message box titled
// "Error" on Windows.
void platform_install_error_box() {}
