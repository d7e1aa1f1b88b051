#include "launcher/startup.h"

#include "launcher/display_modes.h"
#include "platform/allegro.h"
#include "platform/files.h"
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

void add_allegro_display_modes() {
    platform_choose_display_mode_source();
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
