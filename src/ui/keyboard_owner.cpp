#include "ui/keyboard_owner.h"

#include "platform/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <map>
#include <vector>

// One press, one act, on the window that was showing when it went down.
//
// The owners are a stack: the dialog at the bottom, and over it the open
// list or a box while one shows. Every key press goes to the top one,
// whichever window the system delivered it to: the list never takes the
// window manager's focus (some compositors and Wine give keys to a
// borderless window only while the pointer is over it, or never hand the
// focus back), so its keys arrive at the dialog, or at the list through
// the toolkit's grab, and are taken there.
//
// A press belongs to the owner that was on top, and drawn, when its key
// went down; its key's auto-repeat acts only there. So a key held from
// before a box appeared, its auto-repeat, and a second press that came
// before the box could be seen never answer it. Once the owner has closed
// (its window hidden), nothing reaches any window until the wait for it has
// dropped what was queued meanwhile: on Windows one wait of the toolkit
// dispatches every queued message, and a box may take seconds to be
// withdrawn under Wine, while the player keeps pressing.

namespace {

struct Owner {
    Fl_Window *window;
    Fl_Widget *keys; // null: the toolkit's focus within window
    bool drawn;
    bool closed;
};

std::vector<Owner> owners;
int (*dialog_handler)(int, Fl_Window *) = nullptr;
void (*return_on_dialog)() = nullptr;

// Starts at 1: a press stamped 0 belongs to no owner.
unsigned generation = 1;

struct HeldKey {
    unsigned generation; // of the owner its press belongs to
    int seen_up;         // the system's readings in a row that say it is up
    std::chrono::steady_clock::time_point last_down; // its press or auto-repeat
};

// The keys seen going down and not yet up.
std::map<int, HeldKey> keys_down;

Owner &top() { return owners.back(); }

// Not before it was drawn: taking the grab and showing the window send the
// system's messages on Windows, before the window is there.
void notice_closed() {
    if (!owners.empty() && top().drawn && !top().window->shown())
        top().closed = true;
}

// What a player does with the pointer or the keyboard, rather than what
// the system tells a window (drawing, focus, the pointer passing over).
bool is_input(int event) {
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_CLOSE:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
    case FL_PASTE:
        return true;
    default:
        return false;
    }
}

bool is_return_key() {
    const int key = Fl::event_key();
    return (key == FL_Enter || key == FL_KP_Enter) && !Fl::event_state(FL_CTRL | FL_ALT | FL_META);
}

int pass_on(int event, Fl_Window *target) {
    const int handled = owners.size() == 1 && target == top().window ? dialog_handler(event, target)
                                                                     : Fl::handle_(event, target);
    notice_closed();
    return handled;
}

// The press, now the top owner's: the toolkit would offer Return on the
// dialog to the focused widget and its groups first, and a group takes it
// as "move the focus down", so there Return presses "Save and Play!",
// whatever has the focus.
int deliver_press() {
    Owner &owner = top();
    int handled;
    if (owners.size() == 1 && is_return_key()) {
        return_on_dialog();
        handled = 1;
    } else if (owners.size() == 1) {
        handled = dialog_handler(FL_KEYDOWN, owner.window);
    } else if (owner.keys) {
        Fl::e_number = FL_KEYDOWN;
        handled = owner.keys->handle(FL_KEYDOWN);
    } else {
        handled = Fl::handle_(FL_KEYDOWN, owner.window);
    }
    notice_closed();
    return handled;
}

// A key's release may never reach the launcher: released in another
// program's window, or on a box that has closed, or, under Xwayland, after
// the compositor moved its keyboard to another of the launcher's windows
// (gamescope, switching to the box, tells Xwayland the key is up, and the
// key's real release is then dropped, with no focus change to tell of
// it). Held for ever, it would turn the next press of it into the old
// one's, and the box would never answer. So when a window gets the focus,
// keys the system reads as up are forgotten; and while a key counts as
// held, the system's reading is taken every tenth of a second, and the key
// forgotten once two readings in a row say it is up (one alone may fall in
// the instant a compositor moves the keyboard between two windows, when a
// key still held reads as up, and its next auto-repeat would then pass
// for a new press). Under Wine in gamescope the reading is Wine's own,
// which missed the release too; for that, on every system, a key is also
// forgotten once it has neither repeated nor been pressed for a second,
// longer than the usual delays before auto-repeat (0.5 to 0.66 s). Forgotten while still held
// (with auto-repeat off), it is pressed again only after a release, a new
// press then.
constexpr std::chrono::seconds silent_hold{1};

void forget_released_keys() {
    for (auto i = keys_down.begin(); i != keys_down.end();)
        i = Fl::get_key(i->first) ? std::next(i) : keys_down.erase(i);
}

void check_held_keys(void *) {
    for (auto i = keys_down.begin(); i != keys_down.end();) {
        HeldKey &held = i->second;
        held.seen_up = Fl::get_key(i->first) ? 0 : held.seen_up + 1;
        const bool silent = std::chrono::steady_clock::now() - held.last_down > silent_hold;
        i = held.seen_up >= 2 || silent ? keys_down.erase(i) : std::next(i);
    }
    if (!keys_down.empty())
        Fl::repeat_timeout(0.1, check_held_keys);
}

void watch_held_keys() {
    if (!keys_down.empty() && !Fl::has_timeout(check_held_keys))
        Fl::add_timeout(0.1, check_held_keys);
}

// The last release of a key held from before the owner on top, and when
// the system says it happened. Under Wine in KWin, as the keyboard moves to
// a box that has just appeared, a key still held is told released and
// pressed again, a millisecond apart (Wine reads the keyboard in the
// instant Xwayland has the key up between the two windows). A press of
// that key that soon after is the same hold, not a new press: no player
// lifts and presses a key again within 5 ms (the tests' typing tool, the
// fastest, takes 10).
struct Release {
    int key;
    unsigned generation;
    unsigned long when;
};
Release last_release{0, 0u, 0ul};
constexpr unsigned long same_hold_ms = 5;

void note_release() {
    const auto found = keys_down.find(Fl::event_key());
    if (found == keys_down.end())
        return;
    if (found->second.generation != generation)
        last_release = Release{found->first, found->second.generation, platform_event_time()};
    keys_down.erase(found);
}

int take_key_press() {
    const bool ready = top().drawn && !top().closed;
    auto found = keys_down.emplace(Fl::event_key(), HeldKey{0u, 0, {}});
    if (found.second && last_release.key == Fl::event_key() &&
        platform_event_time() - last_release.when < same_hold_ms)
        found.first->second.generation = last_release.generation;
    else if (found.second && ready)
        found.first->second.generation = generation;
    found.first->second.seen_up = 0;
    found.first->second.last_down = std::chrono::steady_clock::now();
    watch_held_keys();
    // Taken, so that the toolkit does nothing more with it.
    if (!ready || found.first->second.generation != generation)
        return 1;
    return deliver_press();
}

int route(int event, Fl_Window *target) {
    notice_closed();
    if (owners.empty() || !target)
        return Fl::handle_(event, target);
    switch (event) {
    case FL_KEYDOWN:
        return take_key_press();
    case FL_KEYUP:
        note_release();
        break;
    case FL_FOCUS:
        forget_released_keys();
        break;
    default:
        break;
    }
    if (is_input(event)) {
        if (top().closed)
            return 1;
        // While a box shows, nothing reaches the dialog behind it. The
        // open list takes the pointer where it is pressed (a grab), the
        // dialog's window included.
        if (owners.size() > 1 && !top().keys && target == owners.front().window)
            return 1;
    }
    return pass_on(event, target);
}

} // namespace

void own_keyboard(Fl_Window *dialog, int (*dialog_event)(int, Fl_Window *),
                  void (*press_return)()) {
    owners.assign(1, Owner{dialog, nullptr, true, false});
    dialog_handler = dialog_event;
    return_on_dialog = press_return;
    Fl::event_dispatch(route);
}

void show_owner(Fl_Window *window, Fl_Widget *keys) {
    owners.push_back(Owner{window, keys, false, false});
    ++generation;
    // The list is shown with the toolkit's grab, so that the dialog keeps
    // the system's focus (see platform_show_with_grab); a box, which the
    // window manager gives the focus, without.
    if (keys)
        platform_show_with_grab(window);
    else
        window->show();
    while (window->shown())
        Fl::wait();
    top().closed = true;
    // What the system queued while the window closed: handled now, while
    // it reaches nothing. A bounded number of rounds, in case the system
    // keeps sending (the pointer's motion).
    for (int i = 0; i < 1000 && Fl::ready(); ++i)
        Fl::check();
    if (keys)
        Fl::grab(nullptr);
    owners.pop_back();
    ++generation;
}

void owner_drawn(const Fl_Window *window) {
    if (!owners.empty() && top().window == window)
        top().drawn = true;
}

void press_owner_key(int keysym, const char *text, bool shift) {
    notice_closed();
    if (owners.empty() || !top().drawn || top().closed)
        return;
    // The toolkit missed the system's word that the focus came back
    // (closing a window may leave it so): it is told now, as it would
    // have been.
    Fl_Window *dialog = owners.front().window;
    if (owners.size() == 1 && !dialog->contains(Fl::focus()))
        Fl::handle(FL_FOCUS, dialog);
    static char typed[2];
    typed[0] = text[0];
    typed[1] = 0;
    Fl::e_keysym = Fl::e_original_keysym = keysym;
    Fl::e_text = typed;
    Fl::e_length = typed[0] ? 1 : 0;
    Fl::e_is_click = 0;
    Fl::e_state = (Fl::e_state & FL_BUTTONS) | (shift ? FL_SHIFT : 0);
    deliver_press();
}

unsigned keyboard_owner_generation() { return generation; }
