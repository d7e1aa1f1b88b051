// The path of a press: which window owns the keyboard (the dialog, the
// open "Mode:" list or a box), where each key press and controller button
// goes, and how it is taken once. Every event of the toolkit passes here
// first, and the launcher's one nested wait (for a box or the list) is
// show_owner's.
#pragma once

class Fl_Widget;
class Fl_Window;

// Takes every event of the toolkit from now on. The dialog's own events go
// to dialog_event (which hands them on to the toolkit); Return pressed on
// the dialog calls press_return instead.
void own_keyboard(Fl_Window *dialog, int (*dialog_event)(int event, Fl_Window *target),
                  void (*press_return)());

// Shows window over the current owner, as the keyboard's owner, and waits
// until it has closed. keys is the widget its keys go to (the open list, a
// borderless window that never takes the window manager's focus: the
// dialog keeps it, while the list holds the toolkit's grab), or null for the
// toolkit's focus within window (a box, which the window manager gives the
// focus). A press that began before window was drawn never reaches it, nor
// does any press after it closed: what was queued while it closed is
// dropped before this returns.
void show_owner(Fl_Window *window, Fl_Widget *keys);

// Called from the owner's draw(): from now on the player can see it, and a
// press that begins now is its own.
void owner_drawn(const Fl_Window *window);

// A key pressed by a controller, as a key typed there would be: to the
// owner, always a new press. Shift for Shift+Tab.
void press_owner_key(int keysym, const char *text, bool shift);

// Changes whenever the owner does: a controller's button held across it
// acts only once released and pressed again.
unsigned keyboard_owner_generation();
