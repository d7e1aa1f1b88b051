#include "launcher/startup.h"

#include "launcher/display_modes.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "ui/message_box.h"

#include <allegro5/allegro.h>

#include <FL/Fl.H>

#include <cstring>
#include <string>

static const char full_game[] = "Gladmere.exe";
static const char demo[] = "GladmereDemo.exe";

void choose_game_executable(char *game_executable, std::size_t size) {
    const char *name = platform_file_exists(full_game) ? full_game : demo;
    std::strncpy(game_executable, name, size);
}

void prepare_settings_directory() {
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return;
    make_settings_folder(al_path_cstr(path, platform_path_separator()));
    al_destroy_path(path);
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

// What the "Game not started" box says when the game called name could not
// be started: the system's reason why, or, when no program of that name
// was found (not_found), which names were looked for where, and what to do.
// The same sentences on every system; each supplies only its own reasons.
static std::string game_not_started_text(const std::string &name, const std::string &why,
                                         bool not_found) {
    const std::string here = platform_working_folder();
    const std::string started_from = "the folder the launcher was started from (" + here + ")";
    // The full game is chosen by what the working folder holds; when the
    // demo was started instead, what stands there under the full game's name
    // may be just what the player needs to know.
    std::string full_why;
    const Lookup full =
        name == demo ? platform_look_up(here, full_game, full_why) : Lookup::nothing;
    const bool odd_full_game = full == Lookup::found && !full_why.empty();
    if (!not_found) {
        std::string text = name + " could not be started: " + why + ".";
        if (odd_full_game)
            text += std::string(" ") + full_game + " in " + here + " " + full_why + ".";
        return text;
    }

    std::string text;
    std::string name_why;
    if (full == Lookup::blocked ||
        platform_look_up(here, name.c_str(), name_why) == Lookup::blocked)
        text = (name == demo ? std::string(full_game) + " and " + demo : name) +
               " could not be looked for in " + started_from + ": " +
               (full == Lookup::blocked ? full_why : name_why) + ".";
    else if (odd_full_game)
        text =
            name + " is not in " + started_from + ", and " + full_game + " there " + full_why + ".";
    else if (name == demo)
        text =
            std::string("Neither ") + full_game + " nor " + demo + " is in " + started_from + ".";
    else
        text = name + " is not in " + started_from + ".";

    // The program is looked for beside the launcher first; a launcher kept
    // apart from the game's folder is the commonest reason for all this.
    const std::string beside = platform_launcher_folder();
    const bool apart = !beside.empty() && beside != here;
    // Or the player started it from its own folder and the system started
    // it elsewhere, since no program can be started from there: telling
    // them to start it from the game's folder would not help.
    const std::string refused = apart ? platform_cannot_start_in(beside) : std::string();
    if (!refused.empty())
        text = "The launcher was started from another folder than its own (" + beside +
               "), since no program can be started from that one: " + refused + ". " + text;
    if (apart) {
        text += " Nor is " + name + " beside the launcher" +
                (refused.empty() ? " (" + beside + ")" : std::string()) + ".";
        std::string ignored;
        if (name == demo && platform_look_up(beside, full_game, ignored) == Lookup::found)
            text += std::string(" ") + full_game +
                    " is there, but is started only when the launcher is started from that folder.";
    }
    if (!refused.empty())
        return text + "\n\nMove the game's folder to a place with a shorter path, then start the "
                      "launcher from the game's folder.";
    return text + "\n\nStart the launcher from the game's folder.";
}

bool start_game(char *game_executable) {
    // The name is kept: the start may write into the command line.
    const std::string name = game_executable;
    std::string why;
    bool not_found = false;
    if (platform_start_program(game_executable, why, &not_found))
        return true;
    // The dialog is gone by now; without this box the player would see the
    // launcher vanish and nothing happen.
    Fl::lock();
    show_message_box("Game not started", game_not_started_text(name, why, not_found));
    Fl::unlock();
    return false;
}
