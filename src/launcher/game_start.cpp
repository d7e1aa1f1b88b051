// Which game is started, and what the player is told when it cannot be.

#include "launcher/game_start.h"

#include "platform/files.h"
#include "platform/process.h"
#include "ui/message_box.h"

#include <FL/Fl.H>

#include <cstring>

static const char full_game[] = "Gladmere.exe";
static const char demo[] = "GladmereDemo.exe";

void choose_game_executable(char *game_executable, std::size_t size) {
    const char *name = platform_file_exists(full_game) ? full_game : demo;
    std::strncpy(game_executable, name, size);
}

// The same sentences on every system; each supplies only its own reasons.
std::string game_not_started_text(const std::string &name, const Failure &failure) {
    const std::string here = platform_working_folder();
    const std::string started_from = "the folder the launcher was started from (" + here + ")";
    // The full game is chosen by what the working folder holds; when the
    // demo was started instead, what stands there under the full game's name
    // may be just what the player needs to know.
    std::string full_note;
    Failure full_blocked;
    const Status full = name == demo ? platform_look_up(here, full_game, full_note, full_blocked)
                                     : Status::not_found;
    const bool odd_full_game = full == Status::okay && !full_note.empty();
    if (failure.step != Failure::finding) {
        std::string text = name + " could not be started: " + failure.why + ".";
        if (odd_full_game)
            text += std::string(" ") + full_game + " in " + here + " " + full_note + ".";
        return text;
    }

    std::string text;
    std::string name_note;
    Failure name_blocked;
    if (full == Status::failed ||
        platform_look_up(here, name.c_str(), name_note, name_blocked) == Status::failed)
        text = (name == demo ? std::string(full_game) + " and " + demo : name) +
               " could not be looked for in " + started_from + ": " +
               (full == Status::failed ? full_blocked.why : name_blocked.why) + ".";
    else if (odd_full_game)
        text = name + " is not in " + started_from + ", and " + full_game + " there " + full_note +
               ".";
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
    Failure cannot_start;
    const std::string refused =
        apart && !platform_can_start_in(beside, cannot_start) ? cannot_start.why : std::string();
    if (!refused.empty())
        text = "The launcher was started from another folder than its own (" + beside +
               "), since no program can be started from that one: " + refused + ". " + text;
    if (apart) {
        text += " Nor is " + name + " beside the launcher" +
                (refused.empty() ? " (" + beside + ")" : std::string()) + ".";
        std::string ignored;
        Failure not_looked;
        if (name == demo &&
            platform_look_up(beside, full_game, ignored, not_looked) == Status::okay)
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
    Failure failure;
    if (platform_start_program(game_executable, failure))
        return true;
    // The dialog is gone by now; without this box the player would see the
    // launcher vanish and nothing happen.
    Fl::lock();
    show_message_box("Game not started", game_not_started_text(name, failure));
    Fl::unlock();
    return false;
}
