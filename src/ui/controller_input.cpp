#include "ui/controller_input.h"

#include "platform/controller.h"
#include "ui/controller_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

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

// The key as the toolkit gets it from the keyboard, to the window a typed
// key would reach: the open "Mode:" list (which holds the keyboard while
// open), a box, or the dialog. While another program's window has the
// focus, the key is dropped, as a key typed there would be.
void press(ControllerKey key) {
    Fl_Window *target = platform_focused_window();
    if (!target)
        return;
    if (Fl::grab())
        target = Fl::grab();
    else if (Fl::modal())
        target = Fl::modal();
    else if (!target->contains(Fl::focus()))
        // The toolkit missed the system's word that the focus came back
        // (closing the "Mode:" list may leave it so): it is told now, as
        // it would have been.
        Fl::handle(FL_FOCUS, target);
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
    static char text[2];
    const Typed &t = typed[static_cast<int>(key)];
    text[0] = t.text[0];
    text[1] = 0;
    Fl::e_keysym = Fl::e_original_keysym = t.keysym;
    Fl::e_text = text;
    Fl::e_length = t.text[0] ? 1 : 0;
    Fl::e_is_click = 0;
    Fl::e_state = (Fl::e_state & FL_BUTTONS) | (t.shift ? FL_SHIFT : 0);
    Fl::handle(FL_KEYBOARD, target);
}

// Keys are pressed from the toolkit's loop, never from within the
// platform's reading: a key may open a box, whose own loop reads the
// controllers again while the key is still being handled.
void press_waiting(void *) {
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
    queue(controller_keys_repeated(keys, now()));
    schedule_repeat();
}

void controller_changed(int controller, const ControllerState *state) {
    queue(controller_keys_pressed(keys, controller, state, now()));
    schedule_repeat();
}

} // namespace

void start_controller_input() { platform_watch_controllers(controller_changed); }

void stop_controller_input() {
    Fl::remove_timeout(repeat_due);
    Fl::remove_timeout(press_waiting);
    waiting_keys.clear();
    platform_stop_watching_controllers();
}
