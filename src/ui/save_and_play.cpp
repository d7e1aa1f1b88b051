#include "settings/configuration.h"
#include "ui/dialog_settings.h"
#include "ui/message_box.h"
#include "ui/window.h"

#include <FL/Fl_Double_Window.H>

#include <string>

// A save never runs inside itself, whatever reaches the button while its
// box shows; and the dialog closes as the box does, so that no later save
// makes "Settings not saved" untrue.
static bool saving = false;

void save_and_play(Fl_Widget *, void *) {
    if (saving)
        return;
    saving = true;
    read_controls();

    // The game is started even when the settings could not be stored: it then
    // runs with whatever config.ini already holds. The player is told first,
    // over the dialog they are looking at.
    Failure failure;
    if (!cfg.write(failure)) {
        show_message_box("Settings not saved",
                         "Your choices could not be saved: " + failure.why + "." +
                             (failure.what.empty() ? "" : "\n\nSettings file: " + failure.what) +
                             "\n\nThe game starts with the settings it had before.");
    }
    launch_requested = true;
    window->hide();
    saving = false;
}
