// The dependencies' floor: the bare dialog with Allegro started as the
// launcher starts it, the settings file read and the display modes listed,
// each the way Allegro itself does it (al_load_config_file, the display
// modes of the first adapter), with nothing of the launcher's own around
// them. What the launcher's work costs at the least with these libraries.

#include "dialog_floor.h"
#include "platform/allegro.h"
#include "platform/process.h"
#include "platform/toolkit.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <cstdlib>

static void read_settings() {
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return;
    al_set_path_filename(path, "config.ini");
    if (ALLEGRO_CONFIG *config = al_load_config_file(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP)))
        al_destroy_config(config);
    al_destroy_path(path);
}

static int count_display_modes() {
    platform_choose_display_mode_source();
    int listed = 0;
    const int count = al_get_num_display_modes();
    for (int i = 0; i < count; ++i) {
        ALLEGRO_DISPLAY_MODE mode;
        if (al_get_display_mode(i, &mode))
            ++listed;
    }
    return listed;
}

int main(int argc, char **argv) {
    platform_load_libraries_from_system_only();
    Fl_Double_Window *dialog = make_window();

    if (argc <= 1)
        platform_connect_toolkit();
    platform_keep_system_scaling();

    al_install_system(ALLEGRO_VERSION_INT, atexit);
    al_set_org_name("Tallowick");
    al_set_app_name("Gladmere");
    read_settings();
    // The choice keeps the floor's own four entries: filling it is the
    // launcher's work, not its dependencies'.
    if (count_display_modes() < 0)
        return 1;

    run_dialog(dialog, argc, argv);
}
