// Game controllers, read through the system's own interface beside the
// toolkit, never through Allegro: XInput on Windows, the kernel's event
// devices elsewhere. The launcher only looks at them; it never takes one for
// itself, and on Linux holds none once it has stopped watching.
#pragma once

// What a controller shows at one moment, in the terms the dialog needs.
struct ControllerState {
    enum Button : unsigned {
        south = 1u << 0, // A on an Xbox-style pad
        east = 1u << 1,  // B
        start = 1u << 2,
        left_shoulder = 1u << 3,
        right_shoulder = 1u << 4,
        dpad_up = 1u << 5,
        dpad_down = 1u << 6,
        dpad_left = 1u << 7,
        dpad_right = 1u << 8,
    };
    unsigned buttons = 0; // the Buttons held down
    // The left stick, from -1 to 1 each way; y grows downwards, as on the
    // screen.
    float stick_x = 0;
    float stick_y = 0;
};

inline bool operator==(const ControllerState &a, const ControllerState &b) {
    return a.buttons == b.buttons && a.stick_x == b.stick_x && a.stick_y == b.stick_y;
}
inline bool operator!=(const ControllerState &a, const ControllerState &b) { return !(a == b); }

// Told on the toolkit's thread, for the controller numbered controller, its
// state when it is first seen and whenever it changes, and null once it is
// gone. A number is never given to another controller, not even to the
// same one plugged in again.
using ControllerReport = void (*)(int controller, const ControllerState *state);

// Starts watching every controller there is and every one connected later,
// telling report about each. Called once the dialog is shown, so that
// nothing of it delays the dialog's first appearance.
void platform_watch_controllers(ControllerReport report);

class Fl_Window;

// The launcher's window that has the keyboard focus, as the system tells:
// the one a key typed now would reach. Null while another program's window
// has it.
Fl_Window *platform_focused_window();

// Stops watching, before the game starts: the game inherits nothing of the
// controllers. On Windows XInput itself stays loaded until the process
// ends (why: win32_controller.cpp); a new watch reports every controller
// afresh.
void platform_stop_watching_controllers();
