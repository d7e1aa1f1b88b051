#include "settings/config_file.h"
#include "settings/configuration.h"
#include "ui/dialog_settings.h"
#include "ui/message_box.h"
#include "ui/window.h"

#include <FL/Fl_Double_Window.H>

#include <string>

void save_and_play(Fl_Widget *, void *) {
    read_controls();

    // The game is started even when the settings could not be stored: it then
    // runs with whatever config.ini already holds. The player is told first,
    // over the dialog they are looking at.
    std::string why;
    if (!cfg.write(why)) {
        const std::string path = config_file_path();
        show_message_box("Settings not saved",
                         "Your choices could not be saved: " + why + "." +
                             (path.empty() ? "" : "\n\nSettings file: " + path) +
                             "\n\nThe game starts with the settings it had before.");
    }
    launch_requested = true;
    window->hide();
}
