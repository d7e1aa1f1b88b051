/*
 * Turns controllers' states into key presses, with all memory kept in the caller's ControllerKeys.
 * Each new state becomes a mask of held keys per controller; the masks, less their waiting keys,
 * are merged and compared with the previous merge, and the bits that are new are the presses. A
 * press of a repeating key also sets the time that the two repeat functions work from, so every
 * call must be given times from the same clock.
 */
#include "ui/controller_keys.h"

#include <algorithm>
#include <cmath>

namespace {

unsigned bit(ControllerKey key) { return 1u << static_cast<unsigned>(key); }

// Arrows, Tab and Shift+Tab repeat; a held space, Escape or Return acts once.
bool repeats(int key) {
    const ControllerKey k = static_cast<ControllerKey>(key);
    return k != ControllerKey::space && k != ControllerKey::escape && k != ControllerKey::enter;
}

// How far the stick points towards the arrow key.
float towards(int key, float x, float y) {
    switch (static_cast<ControllerKey>(key)) {
    case ControllerKey::up:
        return -y;
    case ControllerKey::down:
        return y;
    case ControllerKey::left:
        return -x;
    case ControllerKey::right:
        return x;
    default:
        return 0;
    }
}

// The arrow the stick points to: the one it pointed to until it comes back
// under the lower share, otherwise the axis pushed furthest once past the
// higher one. So a stick resting near either threshold does not flicker.
int stick_key(int before, float x, float y) {
    // The old arrow wins even when the other axis is now pushed further: after right, x 0.4 with y
    // 0.9 stays right until x falls below 0.3.
    if (before >= 0 && towards(before, x, y) >= stick_released)
        return before;
    ControllerKey key;
    if (std::fabs(x) > std::fabs(y))
        key = x < 0 ? ControllerKey::left : ControllerKey::right;
    else
        key = y < 0 ? ControllerKey::up : ControllerKey::down;
    return towards(static_cast<int>(key), x, y) >= stick_engaged ? static_cast<int>(key) : -1;
}

unsigned held_keys(const ControllerState &state, int stick) {
    struct Pair {
        unsigned button;
        ControllerKey key;
    };
    static const Pair pairs[] = {
        {ControllerState::dpad_up, ControllerKey::up},
        {ControllerState::dpad_down, ControllerKey::down},
        {ControllerState::dpad_left, ControllerKey::left},
        {ControllerState::dpad_right, ControllerKey::right},
        {ControllerState::south, ControllerKey::space},
        {ControllerState::east, ControllerKey::escape},
        {ControllerState::start, ControllerKey::enter},
        {ControllerState::right_shoulder, ControllerKey::tab},
        {ControllerState::left_shoulder, ControllerKey::shift_tab},
    };
    // The stick and the D-pad share the arrows' bits, so pushing both the same way holds one key.
    unsigned held = stick >= 0 ? 1u << stick : 0;
    for (const Pair &pair : pairs)
        if (state.buttons & pair.button)
            held |= bit(pair.key);
    return held;
}

} // namespace

std::vector<ControllerKey> controller_keys_pressed(ControllerKeys &keys, int controller,
                                                   const ControllerState *state, double now) {
    auto found =
        std::find_if(keys.controllers.begin(), keys.controllers.end(),
                     [&](const ControllerKeys::Controller &c) { return c.number == controller; });
    if (!state) {
        // Gone, maybe with a key held: that key is let go without a press.
        if (found != keys.controllers.end())
            keys.controllers.erase(found);
    } else if (found == keys.controllers.end()) {
        const int stick = stick_key(-1, state->stick_x, state->stick_y);
        const unsigned held = held_keys(*state, stick);
        // Held goes in as waiting too, so nothing already down counts as a press.
        keys.controllers.push_back({controller, held, held, stick});
    } else {
        found->stick = stick_key(found->stick, state->stick_x, state->stick_y);
        found->held = held_keys(*state, found->stick);
        // A key let go leaves waiting here, and its next press counts.
        found->waiting &= found->held;
    }

    unsigned down = 0;
    for (const ControllerKeys::Controller &c : keys.controllers)
        down |= c.held & ~c.waiting;
    const unsigned pressed = down & ~keys.down;
    keys.down = down;

    std::vector<ControllerKey> out;
    // Relies on shift_tab being the last enumerator.
    for (int key = 0; key <= static_cast<int>(ControllerKey::shift_tab); ++key) {
        if (!(pressed & (1u << key)))
            continue;
        out.push_back(static_cast<ControllerKey>(key));
        if (repeats(key)) {
            // The newest press takes over the repeat; of several in one call, the last in enum
            // order.
            keys.repeating = key;
            keys.next_repeat = now + repeat_delay;
        }
    }
    // Another arrow still held does not take the repeat over.
    if (keys.repeating >= 0 && !(down & (1u << keys.repeating)))
        keys.repeating = -1;
    return out;
}

void controller_keys_hold_back(ControllerKeys &keys) {
    for (ControllerKeys::Controller &c : keys.controllers)
        c.waiting = c.held;
    // Left set, a key that another controller pressed next would pass for one still down and be
    // lost.
    keys.down = 0;
    keys.repeating = -1;
}

// Due at 10.0 and called at 10.01, the next is due at 10.125; called at 11.0, at 11.0625.
std::vector<ControllerKey> controller_keys_repeated(ControllerKeys &keys, double now) {
    std::vector<ControllerKey> out;
    if (keys.repeating < 0 || now < keys.next_repeat)
        return out;
    out.push_back(static_cast<ControllerKey>(keys.repeating));
    // A timer that came late gives one press, not a burst of them.
    keys.next_repeat = std::max(keys.next_repeat + repeat_interval, now + repeat_interval / 2);
    return out;
}

// next_repeat keeps its old time after a repeat ends, so repeating decides.
double controller_next_repeat(const ControllerKeys &keys) {
    return keys.repeating >= 0 ? keys.next_repeat : -1;
}
