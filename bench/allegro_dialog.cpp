// The bare dialog with Allegro loaded and started where and how the launcher
// starts it, and nothing else of the launcher: how much of the launcher's
// cost is Allegro's own.

#include "platform/platform.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <cstdlib>

void save_and_play(Fl_Widget *, void *) {
    launch_requested = true;
    window->hide();
}

int main(int argc, char **argv) {
    Fl_Double_Window *dialog = make_window();

    // As the launcher does: the toolkit connects before Allegro's thread
    // exists (see main.cpp).
    if (argc <= 1)
        fl_open_display();

    al_install_system(ALLEGRO_VERSION_INT, atexit);
    al_set_org_name("Tallowick");
    al_set_app_name("Gladmere");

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
