// The bare dialog with Allegro loaded and started where and how the launcher
// starts it, and nothing else of the launcher: how much of the launcher's
// cost is Allegro's own.

#include "dialog_floor.h"
#include "platform/allegro.h"
#include "platform/process.h"
#include "platform/toolkit.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <cstdlib>

int main(int argc, char **argv) {
    platform_load_libraries_from_system_only();
    Fl_Double_Window *dialog = make_window();

    // As the launcher does: the toolkit connects before Allegro's thread
    // exists (see main.cpp), and the system's scaling is kept.
    if (argc <= 1)
        platform_connect_toolkit();
    platform_keep_system_scaling();

    al_install_system(ALLEGRO_VERSION_INT, atexit);
    al_set_org_name("Tallowick");
    al_set_app_name("Gladmere");

    run_dialog(dialog, argc, argv);
}
