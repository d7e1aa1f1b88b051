#include "launcher/display_modes.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "ui/message_box.h"
#include "ui/window.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Round_Button.H>

#include <cstddef>
#include <string>

void save_and_play(Fl_Widget *, void *) {
    // "Windowed" shares a radio group with "Fullscreen", so the latter alone
    // says which one the player picked.
    cfg.pending_fullscreen = fullscreen_button->value() != 0;
    cfg.pending_force_opengl = opengl_button->value() != 0;
    cfg.pending_linear_filtering = linear_filter_button->value() != 0;

    // Item 0 is "Default" and -1 means nothing is selected: both keep the size
    // the settings already hold, so a size we do not offer survives a save.
    const int item = mode_choice->value();
    cfg.pending_default_size = item <= 0 || static_cast<std::size_t>(item) > display_modes.size();
    if (!cfg.pending_default_size) {
        cfg.pending_screen_w = display_modes[item - 1].first;
        cfg.pending_screen_h = display_modes[item - 1].second;
    }

    cfg.pending_reverb = reverb_button->value() != 0;

    // The game is started even when the settings could not be stored: it then
    // runs with whatever config.ini already holds. The player is told first,
    // over the dialog they are looking at.
    std::string why;
    if (!cfg.write(&why)) {
        const std::string path = config_file_path();
        show_message_box("Settings not saved",
                         "Your choices could not be saved: " + why + "." +
                             (path.empty() ? "" : "\n\nSettings file: " + path) +
                             "\n\nThe game starts with the settings it had before.");
    }
    launch_requested = true;
    window->hide();
}
