// The launcher's dialog and the handles of the widgets other code reads.
#pragma once

class Fl_Double_Window;
class Fl_Group;
class Fl_Round_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Widget;

extern Fl_Double_Window *window;
extern Fl_Group *window_mode_group;
extern Fl_Round_Button *windowed_button;
extern Fl_Round_Button *fullscreen_button;
extern Fl_Check_Button *opengl_button;
extern Fl_Check_Button *linear_filter_button;
extern Fl_Choice *mode_choice;
extern Fl_Check_Button *reverb_button;

// Set only by "Save and Play!"; the game is started after the dialog closes
// only when it is true.
extern bool launch_requested;

// Builds the whole dialog, hidden, and sets the handles above.
Fl_Double_Window *make_window();

// Asks for the dialog to be shown in the middle of the main monitor's work
// area, unless the player gives a place (-geometry). Needs the toolkit
// connected.
void place_dialog();

// Where the dialog is on the screen (its inside, in the desktop's
// coordinates), or was when it last closed. False before it has been shown.
bool dialog_place(int &x, int &y, int &w, int &h);

// The "Save and Play!" button's action.
void save_and_play(Fl_Widget *, void *);
