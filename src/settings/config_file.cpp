// Where config.ini lives.

#include "settings/config_file.h"

#include "platform/files.h"

#include <allegro5/allegro.h>

std::string config_file_path() {
    // Without Allegro running there is nobody to ask.
    if (!al_is_system_installed())
        return std::string();
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return std::string();
    al_set_path_filename(path, "config.ini");
    std::string text = al_path_cstr(path, platform_path_separator());
    al_destroy_path(path);
    return text;
}
