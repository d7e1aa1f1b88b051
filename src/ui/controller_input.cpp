#include "ui/controller_input.h"

#include "platform/controller.h"
#include "ui/controller_keys.h"
#include "ui/keyboard_owner.h"

#include <FL/Fl.H>

#include <chrono>
#include <deque>
#include <vector>

namespace {

ControllerKeys keys;
std::deque<ControllerKey> waiting_keys;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The key as the toolkit gets it from the keyboard, to the window that owns
// the keyboard (keyboard_owner.cpp). While another program's window has the
// focus, the key is dropped, as a key typed there would be.
void press(ControllerKey key) {
    if (!platform_focused_window())
        return;
    struct Typed {
        const char *text;
        int keysym;
        bool shift;
    };
    static const Typed typed[] = {
        {"", FL_Up, false},      {"", FL_Down, false},  {"", FL_Left, false},
        {"", FL_Right, false},   {" ", ' ', false},     {"\033", FL_Escape, false},
        {"\r", FL_Enter, false}, {"\t", FL_Tab, false}, {"\t", FL_Tab, true},
    };
    const Typed &t = typed[static_cast<int>(key)];
    press_owner_key(t.keysym, t.text, t.shift);
}

// A button held when the keys' owner changed acts on the new one only once
// released and pressed again; presses still waiting belonged to the old.
unsigned owner_seen = 0;

void follow_owner() {
    if (owner_seen == keyboard_owner_generation())
        return;
    owner_seen = keyboard_owner_generation();
    controller_keys_hold_back(keys);
    waiting_keys.clear();
}

// Keys are pressed from the toolkit's loop, never from within the
// platform's reading: a key may open a box, whose own loop reads the
// controllers again while the key is still being handled.
void press_waiting(void *) {
    follow_owner();
    if (waiting_keys.empty())
        return;
    const ControllerKey key = waiting_keys.front();
    waiting_keys.pop_front();
    if (!waiting_keys.empty())
        Fl::add_timeout(0, press_waiting);
    press(key);
}

void queue(const std::vector<ControllerKey> &pressed) {
    if (pressed.empty())
        return;
    waiting_keys.insert(waiting_keys.end(), pressed.begin(), pressed.end());
    if (!Fl::has_timeout(press_waiting))
        Fl::add_timeout(0, press_waiting);
}

void repeat_due(void *);

void schedule_repeat() {
    Fl::remove_timeout(repeat_due);
    const double due = controller_next_repeat(keys);
    if (due >= 0) {
        const double wait = due - now();
        Fl::add_timeout(wait > 0 ? wait : 0, repeat_due);
    }
}

void repeat_due(void *) {
    follow_owner();
    queue(controller_keys_repeated(keys, now()));
    schedule_repeat();
}

void controller_changed(int controller, const ControllerState *state) {
    follow_owner();
    queue(controller_keys_pressed(keys, controller, state, now()));
    schedule_repeat();
}

} // namespace

void start_controller_input() {
    owner_seen = keyboard_owner_generation();
    platform_watch_controllers(controller_changed);
}

void stop_controller_input() {
    Fl::remove_timeout(repeat_due);
    Fl::remove_timeout(press_waiting);
    waiting_keys.clear();
    platform_stop_watching_controllers();
}
