// The floor the launcher is measured against: the launcher's own dialog, the
// same four screen sizes and the same event loop, with nothing else. No
// Allegro, no settings file, no display-mode query, no icon.

#include "platform/platform.h"
#include "ui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>

// What is left of "Save and Play!" without settings: close and start the game.
void save_and_play(Fl_Widget *, void *) {
    launch_requested = true;
    window->hide();
}

int main(int argc, char **argv) {
    Fl_Double_Window *dialog = make_window();
    mode_choice->add("Default");
    mode_choice->add("1024x576");
    mode_choice->add("1280x720");
    mode_choice->add("1920x1080");
    mode_choice->value(2);

    dialog->show(argc, argv);

    Fl::lock();
    int status = Fl::run();
    Fl::unlock();

    if (launch_requested) {
        char game[] = "Gladmere.exe";
        platform_start_program(game);
    }
    std::exit(status);
}
