// The launcher: a settings dialog that writes config.ini and starts the game.

#include "launcher/display_modes.h"
#include "launcher/game_start.h"
#include "launcher/startup.h"
#include "platform/allegro.h"
#include "platform/process.h"
#include "platform/toolkit.h"
#include "settings/configuration.h"
#include "ui/controller_input.h"
#include "ui/dialog_settings.h"
#include "ui/message_box.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>

int main(int argc, char **argv) {
    platform_load_libraries_from_system_only();
    platform_prepare_process();
    platform_prepare_toolkit();

    char game_executable[1000];
    choose_game_executable(game_executable, sizeof game_executable);

    Fl_Double_Window *dialog = make_window();
    platform_set_window_icon(dialog);

    // The toolkit's switches are read first, -display among them; one it
    // does not know is reported once a box can be shown. On X the toolkit
    // then connects, while this is the only thread (why: in
    // posix_toolkit.cpp), and a launcher that cannot show the dialog ends
    // here, having written nothing.
    int first_unread = 0;
    const bool switches_known = Fl::args(argc, argv, first_unread) == argc;
    platform_connect_toolkit();
    place_dialog();

    // Before Allegro starts, whose start-up would have the system leave the
    // dialog unscaled on enlarged screens.
    platform_keep_system_scaling();

    // Allegro serves only for paths, display modes and the settings file;
    // without it the dialog still works, with the default settings.
    bool allegro_started = al_install_system(ALLEGRO_VERSION_INT, atexit);
    if (allegro_started) {
        al_set_org_name("Tallowick");
        al_set_app_name("Gladmere");
        Failure not_made;
        if (!prepare_settings_directory(not_made))
            cfg.settings_folder_not_made(not_made);
        cfg.read();
    }

    // The seeds are offered even when Allegro could not tell us the modes.
    add_seed_display_modes();
    if (allegro_started)
        add_allegro_display_modes();

    fill_mode_choice();
    preset_controls();

    platform_install_error_box(show_message_box);
    // The toolkit's own words for a switch it does not know.
    if (!switches_known)
        Fl::error("options are:\n%s", Fl::help);
    dialog->show(argc, argv);
    start_controller_input();

    Fl::lock();
    int status = Fl::run();
    Fl::unlock();
    stop_controller_input();

    if (launch_requested && !start_game(game_executable))
        status = 1;

    std::exit(status);
}
