// The floor the launcher is measured against: the launcher's own dialog, the
// same four screen sizes and the same event loop, with nothing else. No
// Allegro, no settings file, no display-mode query, no icon.

#include "dialog_floor.h"
#include "ui/window.h"

int main(int argc, char **argv) { run_dialog(make_window(), argc, argv); }
