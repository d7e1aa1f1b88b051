// How every platform call that can fail says so: one type, filled by one
// constructor per system from the system's own error code, and one
// three-state answer where there are three states.
#pragma once

#include <string>

// What a call could not do. The player's sentences that name the settings
// file or the game are built from it (settings/save_failure.cpp and
// launcher/game_start.cpp); why is already in the player's words, e.g.
// "you are not allowed to read it".
struct Failure {
    enum Step {
        none, // nothing failed
        // Another user could change a folder, link or file on the way to the
        // file, and so turn the save against the player's other files: what
        // names it ("the folder /srv/games"), why says how ("everyone may
        // write to it").
        unsafe,
        // A folder on the way could not be opened or looked into. what: the
        // folder, when a link led there or folders are being made.
        entering,
        // The links on the way lead round in a circle, or are too many.
        following,
        // No new file could be made beside the file. what: the folder, when
        // it is not the one the path names (a link led elsewhere).
        creating,
        // The new file could not be written in full.
        writing,
        // A missing folder on the way could not be made. what: that folder.
        making,
        // It could not take the old file's place. what: the file replaced,
        // when it is not the path itself (a link led elsewhere).
        replacing,
        // The path is longer than the system can look up.
        too_long,
        // The file is there but could not be read. what: the folder on the
        // way that could not be looked into, when it was that.
        reading,
        // No program of the name was found where the system looks.
        finding,
        // The program was found, or the system could not tell, but it would
        // not start.
        starting,
    };
    Step step = none;
    std::string what;
    std::string why;

    bool failed() const { return step != none; }
};

// Where something is looked for: it is there (and was read, where reading
// was asked), it is not there, or whether it is cannot be told and the
// Failure passed along says why.
enum class Status { okay, not_found, failed };

// The C runtime's error number (errno, or Allegro's copy of it) in plain
// words for the player. Every system has it: the C runtime and Allegro's
// file functions report through errno everywhere.
std::string platform_errno_text(int error);

// The one constructor from an errno value, on every system.
Failure errno_failure(Failure::Step step, const std::string &what, int error);
