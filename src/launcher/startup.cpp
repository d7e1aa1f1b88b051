#include "launcher/startup.h"

#include "launcher/display_modes.h"
#include "platform/allegro.h"
#include "platform/files.h"
#include "platform/toolkit.h"
#include "settings/settings_file.h"

#include <allegro5/allegro.h>

bool prepare_settings_directory(Failure &failure) {
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return true;
    const bool made = make_settings_folder(al_path_cstr(path, platform_path_separator()), failure);
    al_destroy_path(path);
    return made;
}

// Allegro lists the modes of the adapter it is told to use. Left to itself
// it takes, on X, the monitor under the active window (or, with none, under
// the pointer): with two monitors, the sizes offered would follow whichever
// window the player last used. The main monitor's adapter is chosen instead.
static void choose_main_adapter() {
    int x, y;
    platform_main_monitor_point(x, y);
    const int adapters = al_get_num_video_adapters();
    for (int i = 0; i < adapters; ++i) {
        ALLEGRO_MONITOR_INFO monitor;
        if (al_get_monitor_info(i, &monitor) && x >= monitor.x1 && x < monitor.x2 &&
            y >= monitor.y1 && y < monitor.y2) {
            al_set_new_display_adapter(i);
            return;
        }
    }
    // No monitor there (the toolkit and Allegro disagree): the first one
    // Allegro knows, rather than one that depends on the active window.
    if (adapters > 0)
        al_set_new_display_adapter(0);
}

void add_allegro_display_modes() {
    platform_choose_display_mode_source();
    choose_main_adapter();
    const int count = al_get_num_display_modes();
    for (int i = 0; i < count; ++i) {
        ALLEGRO_DISPLAY_MODE mode;
        // The count and the list come from separate queries; an index that no
        // longer yields a mode is passed over rather than read as garbage.
        if (!al_get_display_mode(i, &mode))
            continue;
        add_reported_display_mode(mode.width, mode.height);
    }
}
