/*
 * Runs the dialog until its window is hidden; the button's callback leaves a flag that is read
 * after the event loop, where the game is started.
 */
#include "dialog_floor.h"

#include "platform/process.h"
#include "ui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>
#include <string>

// What is left of "Save and Play!" without settings: close and start the game.
void save_and_play(Fl_Widget *, void *) {
    launch_requested = true;
    // Fl::run() returns once no window is shown.
    window->hide();
}

void run_dialog(Fl_Double_Window *dialog, int argc, char **argv) {
    mode_choice->add("Default");
    mode_choice->add("1024x576");
    mode_choice->add("1280x720");
    mode_choice->add("1920x1080");
    // Entries count from zero, so 2 selects 1280x720.
    mode_choice->value(2);

    dialog->show(argc, argv);

    Fl::lock();
    int status = Fl::run();
    Fl::unlock();

    if (launch_requested) {
        char game[] = "Gladmere.exe";
        Failure failure;
        platform_start_program(game, failure);
    }
    std::exit(status);
}
