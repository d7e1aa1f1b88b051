// The dialog's keys that a controller presses: the D-pad or the left stick
// the arrows, A the space bar, B Escape, Start Return, and the shoulder
// buttons Tab and Shift+Tab. Pure bookkeeping of the controllers' states
// over time; the caller delivers the keys and keeps the time.
#pragma once

#include "platform/controller.h"

#include <vector>

// In the order of the bits of ControllerKeys' masks.
enum class ControllerKey { up, down, left, right, space, escape, enter, tab, shift_tab };

// A stick pushed past this share of its travel points that way; it lets go
// once back under the lower share. A resting or worn stick stays well
// within both.
const float stick_engaged = 0.5f;
const float stick_released = 0.3f;

// A held direction or shoulder button presses its key again after this
// long, then at this interval, as a held key does.
const double repeat_delay = 0.4;
const double repeat_interval = 0.125;

struct ControllerKeys {
    struct Controller {
        int number;
        unsigned held;    // keys this controller holds down
        unsigned waiting; // of those, the ones held since it was first seen
        int stick;        // the key the stick points to, or -1
    };
    std::vector<Controller> controllers;
    // Keys held on any controller, not counting the waiting ones. Two
    // controllers that mirror each other (a system's virtual pad beside the
    // physical one) hold a key together, and it is pressed once.
    unsigned down = 0;
    int repeating = -1; // the key that repeats, or -1
    double next_repeat = 0;
};

// The keys that controller's new state presses at time now (in seconds);
// state null when the controller is gone. A key is pressed when it goes
// down on a controller while no other holds it; the state a controller is
// first seen in presses nothing, and its keys held then act only once
// released and pressed again.
std::vector<ControllerKey> controller_keys_pressed(ControllerKeys &keys, int controller,
                                                   const ControllerState *state, double now);

// Something new took the keys (a box, the list, or the dialog again): every
// button held now acts there only once released and pressed again, and
// nothing repeats.
void controller_keys_hold_back(ControllerKeys &keys);

// The keys a held direction or shoulder button presses again by now.
std::vector<ControllerKey> controller_keys_repeated(ControllerKeys &keys, double now);

// When controller_keys_repeated has a key next, or a negative time when
// nothing is held that repeats.
double controller_next_repeat(const ControllerKeys &keys);
