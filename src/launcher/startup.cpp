#include "launcher/startup.h"

#include "launcher/display_modes.h"
#include "platform/platform.h"
#include "settings/configuration.h"
#include "ui/message_box.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>

#include <cstdio>
#include <cstring>
#include <string>

void choose_game_executable(char *game_executable, std::size_t size) {
    const char *name = platform_file_exists("Gladmere.exe") ? "Gladmere.exe" : "GladmereDemo.exe";
    std::strncpy(game_executable, name, size);
}

static void ensure_directory(ALLEGRO_PATH *path) {
    const char *text = al_path_cstr(path, platform_path_separator());
    if (!al_filename_exists(text))
        platform_make_directory(text);
}

void prepare_settings_directory() {
    // The organisation folder first: on some systems a directory can only be
    // created one level at a time.
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return;
    al_drop_path_tail(path);
    ensure_directory(path);
    al_destroy_path(path);

    path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return;
    ensure_directory(path);
    al_destroy_path(path);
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

void fill_mode_choice() {
    char mode_label[100];
    mode_choice->add("Default");
    for (const auto &mode : display_modes) {
        std::snprintf(mode_label, sizeof mode_label, "%dx%d", mode.first, mode.second);
        mode_choice->add(mode_label);
    }
}

void preset_controls() {
    windowed_button->value(cfg.fullscreen ? 0 : 1);
    fullscreen_button->value(cfg.fullscreen);
    opengl_button->value(cfg.force_opengl);
    linear_filter_button->value(cfg.linear_filtering);

    int selected = 0;
    for (std::size_t i = 0; i < display_modes.size(); ++i) {
        if (display_modes[i].first == cfg.screen_w && display_modes[i].second == cfg.screen_h) {
            selected = static_cast<int>(i) + 1;
            break;
        }
    }
    mode_choice->value(selected);

    reverb_button->value(cfg.reverb);
}

bool start_game(char *game_executable) {
    // The name is kept: the start may write into the command line.
    const std::string name = game_executable;
    std::string why;
    if (platform_start_program(game_executable, why))
        return true;
    // The dialog is gone by now; without this box the player would see the
    // launcher vanish and nothing happen.
    Fl::lock();
    show_message_box("Game not started", name + " could not be started: " + why + ".");
    Fl::unlock();
    return false;
}
