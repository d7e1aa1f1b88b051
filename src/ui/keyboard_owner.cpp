#include "ui/keyboard_owner.h"

#include "platform/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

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
    unsigned generation;     // of the owner its press belongs to
    int seen_up;             // the system's readings in a row that say it is up
    bool repeated;           // seen going down again since its press
    unsigned long last_down; // its press or auto-repeat, in the system's time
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

// A press made by the launcher (a controller's, or one it waited on) as the
// toolkit would have read it from the system.
void set_key_event(int keysym, char text, int state) {
    static char typed[2];
    typed[0] = text;
    typed[1] = 0;
    Fl::e_keysym = Fl::e_original_keysym = keysym;
    Fl::e_text = typed;
    Fl::e_length = typed[0] ? 1 : 0;
    Fl::e_is_click = 0;
    Fl::e_state = (Fl::e_state & FL_BUTTONS) | state;
}

// A key's release may never reach the launcher: released in another
// program's window, or on a box that has closed, or, under Xwayland, after
// the compositor moved its keyboard to another of the launcher's windows
// (gamescope, moving it to the open list or back, tells Xwayland the key
// is up, stops its auto-repeat and drops its real release, with no focus
// change to tell of it). Held for ever, it would turn the next press of it
// into the old one's, and the window would never answer. So when a window
// gets the focus, keys the system reads as up are forgotten; and while a
// key counts as held, the system's reading is taken every tenth of a
// second, and the key forgotten once two readings in a row say it is up
// (one alone may fall in the instant a compositor moves the keyboard
// between two windows, when a key still held reads as up, and its next
// auto-repeat would then pass for a new press).
//
// Under Wine the reading is Wine's own, which missed the release too. So a
// press of a key held from before the owner on top, when that key has not
// repeated since it went down, is not judged at once: it is either the
// hold's first auto-repeat, or a new press after a release that was lost.
// An auto-repeat is followed by the next within its interval (25 to 40 ms
// as keyboards are set, 400 ms at Windows' slowest); a new press by its
// release, or, held, by nothing until the repeat delay (a quarter of a
// second at the least). So it waits: another press of it within
// repeat_follows_ms means the hold goes on, and the press is dropped; its
// release first, or nothing for that long, means it was a new press, and
// it acts then, on the owner that was on top when it went down. A key held
// from before whose repeats have stopped that long is judged the same way.
constexpr unsigned long repeat_follows_ms = 250;

struct Pending {
    int key;
    unsigned generation; // of the owner it would act on
    int state;           // the modifiers as it went down
    char text;
    bool released;
    unsigned long released_at; // in the system's time
};
Pending pending{0, 0u, 0, '\0', false, 0ul};

void forget_released_keys() {
    for (auto i = keys_down.begin(); i != keys_down.end();)
        i = Fl::get_key(i->first) ? std::next(i) : keys_down.erase(i);
}

void check_held_keys(void *) {
    for (auto i = keys_down.begin(); i != keys_down.end();) {
        HeldKey &held = i->second;
        held.seen_up = Fl::get_key(i->first) ? 0 : held.seen_up + 1;
        i = held.seen_up >= 2 ? keys_down.erase(i) : std::next(i);
    }
    if (!keys_down.empty())
        Fl::repeat_timeout(0.1, check_held_keys);
}

void watch_held_keys() {
    if (!keys_down.empty() && !Fl::has_timeout(check_held_keys))
        Fl::add_timeout(0.1, check_held_keys);
}

void act_on_pending_later(void *);
void act_on_release(void *);

// No press is waited on any more.
void drop_pending() {
    pending.key = 0;
    Fl::remove_timeout(act_on_pending_later);
    Fl::remove_timeout(act_on_release);
}

// The press waited on, as it went down, to the owner it belongs to, if
// that owner is still on top and still showing.
void act_on_pending() {
    const Pending press = pending;
    drop_pending();
    notice_closed();
    if (owners.empty() || press.generation != generation || !top().drawn || top().closed)
        return;
    set_key_event(press.key, press.text, press.state);
    deliver_press();
}

void act_on_pending_later(void *) {
    const auto held = keys_down.find(pending.key);
    // Held on by the player: from now on its own auto-repeat acts there.
    if (held != keys_down.end())
        held->second.generation = pending.generation;
    act_on_pending();
}

void wait_on_press(HeldKey &held) {
    pending.key = Fl::event_key();
    pending.generation = generation;
    pending.state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    pending.text = Fl::event_length() == 1 ? Fl::event_text()[0] : '\0';
    pending.released = false;
    held.repeated = false;
    Fl::remove_timeout(act_on_pending_later);
    Fl::add_timeout(repeat_follows_ms / 1000.0, act_on_pending_later);
}

// The last release of a key held from before the owner on top, and when
// the system says it happened. Under Wine in KWin, as the keyboard moves to
// a box that has just appeared, a key still held is told released and
// pressed again, a millisecond apart (Wine reads the keyboard in the
// instant Xwayland has the key up between the two windows); Wine stamps
// each half as it reads it, up to a few milliseconds apart on a busy
// machine (6 ms seen). A press of that key within same_hold_ms is the same
// hold, not a new press: no player lifts and presses a key again that fast
// (the tests' typing tool, the fastest, takes about 10 ms). A key that was
// repeating gets more: in KWin each of its auto-repeats comes as such a
// pair, and within repeat_pair_ms the press is that hold's next one.
struct Release {
    int key;
    unsigned generation;
    unsigned long when;
    bool repeating;
};
Release last_release{0, 0u, 0ul, false};
constexpr unsigned long same_hold_ms = 8;
constexpr unsigned long repeat_pair_ms = 30;

// Where the system's auto-repeat is a release and a press together (an X
// server not told otherwise, KWin), the release of the key waited on may be
// the first half of its next auto-repeat: it counts as the press's end only
// once no press of the key has come within repeat_pair_ms of it. Whatever
// the system had already queued is read first (a bounded number of times,
// as the pointer's motion may keep coming).
int release_checks = 0;

void act_on_release(void *) {
    if (pending.key == 0)
        return;
    if (Fl::ready() && ++release_checks < 20) {
        Fl::repeat_timeout(repeat_pair_ms / 1000.0 / 4, act_on_release);
        return;
    }
    act_on_pending();
}

// True when the release was of the press waited on.
bool note_release() {
    const auto found = keys_down.find(Fl::event_key());
    if (found != keys_down.end()) {
        if (found->second.generation != generation)
            last_release = Release{found->first, found->second.generation, platform_event_time(),
                                   found->second.repeated};
        keys_down.erase(found);
    }
    if (pending.key == 0 || pending.key != Fl::event_key() || pending.released)
        return false;
    pending.released = true;
    pending.released_at = platform_event_time();
    release_checks = 0;
    Fl::remove_timeout(act_on_pending_later);
    Fl::add_timeout(repeat_pair_ms / 1000.0, act_on_release);
    return true;
}

// Another key going down ends any auto-repeat of the key waited on (the
// system repeats only the last key pressed): nothing can follow to show it
// held, and a player typing on is taken at their word. The press waited on
// acts first, in the order they were typed; so it does when it was released
// and its key goes down again later than the two halves of an auto-repeat.
void act_on_pending_first() {
    if (pending.key == 0 || (pending.key == Fl::event_key() && !pending.released))
        return;
    const int keysym = Fl::e_keysym, original = Fl::e_original_keysym, state = Fl::e_state;
    const int length = Fl::e_length, is_click = Fl::e_is_click;
    const char *text = Fl::e_text;
    act_on_pending();
    Fl::e_keysym = keysym;
    Fl::e_original_keysym = original;
    Fl::e_state = state;
    Fl::e_length = length;
    Fl::e_is_click = is_click;
    Fl::e_text = const_cast<char *>(text);
}

int take_key_press() {
    if (pending.key == Fl::event_key() && pending.released &&
        platform_event_time() - pending.released_at < repeat_pair_ms) {
        // The release waited on was half of an auto-repeat: the hold goes on.
        drop_pending();
    }
    act_on_pending_first();
    notice_closed();
    const bool ready = top().drawn && !top().closed;
    const int key = Fl::event_key();
    const unsigned long now = platform_event_time();
    auto found = keys_down.emplace(key, HeldKey{0u, 0, false, now});
    HeldKey &held = found.first->second;
    const unsigned long since = now - held.last_down;
    held.seen_up = 0;
    held.last_down = now;
    watch_held_keys();
    if (found.second) {
        const unsigned long pair_ms = last_release.repeating ? repeat_pair_ms : same_hold_ms;
        if (last_release.key == key && now - last_release.when < pair_ms) {
            held.generation = last_release.generation;
            held.repeated = true;
        } else if (ready)
            held.generation = generation;
        // Taken, so that the toolkit does nothing more with it.
        if (!ready || held.generation != generation)
            return 1;
        return deliver_press();
    }
    // Down already: its auto-repeat, or a new press whose release was lost.
    if (pending.key == key) {
        drop_pending();
        held.repeated = true;
        return 1;
    }
    if (ready && held.generation == generation) {
        held.repeated = true;
        return deliver_press();
    }
    const bool repeating = held.repeated && since < repeat_follows_ms;
    if (ready && !repeating) {
        wait_on_press(held);
        return 1;
    }
    held.repeated = true;
    return 1;
}

int route(int event, Fl_Window *target) {
    notice_closed();
    if (owners.empty() || !target)
        return Fl::handle_(event, target);
    switch (event) {
    case FL_KEYDOWN:
        return take_key_press();
    case FL_KEYUP:
        if (note_release())
            return 1;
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

// gamescope shows the dialog and the open list together, the list as a
// layer over the dialog's last frame. Under Wine, which draws nothing more
// in the dialog as the list opens, that frame was missing (a black screen
// around the list) or old, and after the list closed its picture stayed.
// A frame of the dialog drawn once gamescope shows the list is shown with
// it; when that is, the launcher cannot tell, so the dialog draws itself
// again now and then while the list is open (a small window, four times a
// second), and once more after the list has closed.
constexpr double list_backdrop_every = 0.25;

void redraw_under_list(void *) {
    if (owners.size() < 2 || !top().keys)
        return;
    owners.front().window->redraw();
    Fl::repeat_timeout(list_backdrop_every, redraw_under_list);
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
    if (keys) {
        Fl::remove_timeout(redraw_under_list);
        owners.front().window->redraw();
    }
}

void owner_drawn(const Fl_Window *window) {
    if (owners.empty() || top().window != window || top().drawn)
        return;
    top().drawn = true;
    if (top().keys) {
        owners.front().window->redraw();
        Fl::add_timeout(list_backdrop_every, redraw_under_list);
    }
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
    set_key_event(keysym, text[0], shift ? FL_SHIFT : 0);
    deliver_press();
}

unsigned keyboard_owner_generation() { return generation; }
