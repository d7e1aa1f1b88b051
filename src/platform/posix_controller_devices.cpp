/*
 * Judges a device from its description alone: is_gamepad looks at the key and axis codes,
 * ignored_by_environment at the vendor and product numbers, which listed compares with each pair
 * in a list.
 */
#include "platform/posix_controller_devices.h"

#include <linux/input-event-codes.h>

#include <cstdlib>

bool is_gamepad(const InputDeviceDescription &device) {
    auto has_key = [&](int code) { return device.keys.count(code) > 0; };
    auto has_axis = [&](int code) { return device.axes.count(code) > 0; };
    const bool dpad_buttons = has_key(BTN_DPAD_UP) && has_key(BTN_DPAD_DOWN) &&
                              has_key(BTN_DPAD_LEFT) && has_key(BTN_DPAD_RIGHT);
    const bool hat = has_axis(ABS_HAT0X) && has_axis(ABS_HAT0Y);
    const bool stick = has_axis(ABS_X) && has_axis(ABS_Y);
    return has_key(BTN_SOUTH) && (dpad_buttons || hat || stick);
}

// Whether list ("0xVVVV/0xPPPP" pairs, separated by commas) names the
// device. What cannot be read as a pair is passed over, as game libraries
// do.
static bool listed(const InputDeviceDescription &device, const char *list) {
    const char *p = list;
    while (*p) {
        char *end;
        // Base 0 needs the 0x prefix for hexadecimal: "28de/1" stops at the d, not at a slash, and
        // is passed over.
        const unsigned long vendor = std::strtoul(p, &end, 0);
        if (end != p && *end == '/') {
            const char *product_start = end + 1;
            const unsigned long product = std::strtoul(product_start, &end, 0);
            if (end != product_start && vendor == device.vendor && product == device.product)
                return true;
        }
        // From wherever parsing stopped, the rest of the entry is skipped, so "junk,0x1/0x2"
        // resumes at 0x1.
        while (*end && *end != ',')
            ++end;
        p = *end ? end + 1 : end;
    }
    return false;
}

bool ignored_by_environment(const InputDeviceDescription &device, const char *ignore,
                            const char *ignore_except) {
    // A non-empty exception list decides alone: ignore is not consulted, and a device missing from
    // the exceptions is ruled out.
    if (ignore_except && *ignore_except)
        return !listed(device, ignore_except);
    return ignore && listed(device, ignore);
}
