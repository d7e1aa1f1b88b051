#include "ui/window.h"

#include <FL/Fl_Double_Window.H>

void save_and_play(Fl_Widget *, void *) { window->hide(); }
