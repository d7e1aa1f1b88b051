// Which of the kernel's input devices the launcher takes for a controller,
// decided from what the device says of itself: kept apart from the reading,
// so that it can be tried on recorded descriptions.
#pragma once

#include <set>
#include <string>

// What an event device tells of itself: its identity and the codes it
// reports (linux/input-event-codes.h).
struct InputDeviceDescription {
    std::string name;
    unsigned vendor = 0;
    unsigned product = 0;
    std::set<int> keys; // EV_KEY codes
    std::set<int> axes; // EV_ABS codes
};

// A gamepad as the kernel's gamepad interface describes one: the south
// face button, and a D-pad (as buttons or as a hat) or a stick. Keyboards,
// mice, touchpads and joysticks of other kinds report none of it.
bool is_gamepad(const InputDeviceDescription &device);

// Whether the environment's lists of controllers to leave alone, which game
// libraries honour and a handheld's controller service sets (the texts of
// SDL_GAMECONTROLLER_IGNORE_DEVICES and ..._IGNORE_DEVICES_EXCEPT, each
// "0xVVVV/0xPPPP,..." or null when not set), rule this device out.
bool ignored_by_environment(const InputDeviceDescription &device, const char *ignore,
                            const char *ignore_except);
