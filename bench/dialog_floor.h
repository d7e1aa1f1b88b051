// What the benchmark's comparison dialogs share with the launcher: its own
// dialog with the same four screen sizes, the same event loop and the same
// start of the game, and nothing else.
#pragma once

class Fl_Double_Window;

// Fills the choice as the launcher does with no settings file, shows the
// dialog, runs the event loop and starts the game if it was asked for; ends
// the process with the loop's status.
[[noreturn]] void run_dialog(Fl_Double_Window *dialog, int argc, char **argv);
