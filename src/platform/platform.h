// The few operating-system services the launcher needs, as plain functions.
// Each system implements it in its own files; callers never see which.
#pragma once

#include <cstddef>
#include <string>

class Fl_Window;

// Where a "why" appears below, a failing call puts the reason there in plain
// words for the player, e.g. "you are not allowed to read it".

// Called first thing in main, before any library is loaded at run time:
// from then on the launcher loads libraries of the system from the system's
// own folder only, never a file of the same name from the game's folder
// (the launcher's own) or the working folder. Elsewhere it does nothing.
void platform_load_libraries_from_system_only();

// Called first, before anything opens a file or a connection. A standard
// descriptor the launcher was started without is opened on the null device,
// so that no file or connection of the launcher's takes its number and
// receives what is meant for the stream; a write to a standard stream whose
// reader has gone fails instead of ending the launcher. The game still gets
// the streams as given (a closed one as the null device), and the
// environment and signal dispositions the launcher was started with, not
// what libraries of the launcher added to them since.
void platform_prepare_process();

// Called next: the toolkit's warnings and fatal errors go to standard error
// as platform_write_error writes it, never waiting for the stream, where the
// toolkit's own would; elsewhere the toolkit keeps its own.
void platform_prepare_toolkit();

// Writes text to standard error without waiting for the stream: what it
// cannot take at once is left out.
void platform_write_error(const std::string &text);

// True when something exists under this name (relative names are looked up
// in the current working directory). Only existence is tested.
bool platform_file_exists(const char *name);

struct ReplaceFailure;

// Creates the directory named by path, and any missing parents, so that a
// fresh account still ends up with a settings directory; nothing is made
// where platform_replace_file would refuse to save. A trailing separator is
// allowed. Returns true when the directory exists afterwards; otherwise
// failure says why, as for platform_replace_file.
bool platform_make_directory(const char *path, ReplaceFailure &failure);

// The separator used when the launcher turns a path object into text.
char platform_path_separator();

// Starts the program named by command_line as a separate process with the
// launcher's environment and working directory, and does not wait for it.
// The name is looked up as the player's system does for a program started by
// name: the launcher's own directory first, then the current directory. The
// text may be modified. Returns false, with the reason and the program's
// place in why, when nothing could be started; not_found, when given, then
// tells whether it was because no program of that name could be found.
bool platform_start_program(char *command_line, std::string &why, bool *not_found = nullptr);

// The folder the launcher was started from, and the one that holds the
// launcher, as the player would write them; empty when unknown.
std::string platform_working_folder();
std::string platform_launcher_folder();

// Why no program can be started with folder as its working folder, e.g.
// "its path is too long for Windows (300 characters, of at most 258)";
// empty when one can, or when nothing is known against it.
std::string platform_cannot_start_in(const std::string &folder);

// The folder under which the system keeps the player's settings of
// programs (the settings folder is within it), as the system names it even
// when it cannot be reached, such as a network drive not connected; why
// then says what is wrong with it. Empty when the system names none.
std::string platform_settings_base_folder(std::string &why);

enum class Lookup { nothing, found, blocked };

// What stands under name in folder. nothing: no such name there. found:
// something is, and why is empty when it is what it seems, or else says what
// it is instead, e.g. "is a link to /x, which does not exist". blocked: the
// folder cannot be looked into, and why says why.
Lookup platform_look_up(const std::string &folder, const char *name, std::string &why);

// Gives the window the launcher's icon; must be called before the window is
// first shown. Without an icon the window keeps the system's default one.
void platform_set_window_icon(Fl_Window *window);

// Connects the toolkit to the display server at once where that is worth
// doing before Allegro starts its thread, and makes sure the toolkit can
// draw there: with no display to connect to, or no font, it says so in one
// line on standard error and ends the program with status 1, before
// anything is written. Elsewhere it does nothing. Called after the toolkit
// has read its switches (-display among them).
void platform_connect_toolkit();

// The toolkit draws the dialog at a fixed size in pixels, so on a screen set
// to enlarge everything (150 %, 200 %) the system must do the enlarging.
// Allegro's start-up tells the system the opposite, that the program scales
// itself; called before it, this keeps the system's scaling.
void platform_keep_system_scaling();

// Called before Allegro is asked for the display modes: chooses the source
// that gives the primary display's screen sizes without starting a graphics
// driver, where the system has more than one.
void platform_choose_display_mode_source();

// A point on the main monitor, the one the system calls primary, in the
// desktop's coordinates (those of Allegro's monitor information): the
// screen sizes offered are that monitor's. Needs the toolkit connected.
void platform_main_monitor_point(int &x, int &y);

// Shows text in a box titled title and waits until the player has closed it.
using ErrorBox = void (*)(const char *title, const std::string &text);

// Makes the toolkit's error messages reach the player as a box titled
// "Error", shown by show, where the toolkit would otherwise only print them.
void platform_install_error_box(ErrorBox show);

// How a platform_replace_file or platform_make_directory that failed got
// stuck.
struct ReplaceFailure {
    enum Step {
        // Another user could change a folder, link or file on the way to the
        // file, and so turn the save against the player's other files: what
        // names it ("the folder /srv/games"), why says how ("everyone may
        // write to it").
        unsafe,
        // No new file could be made beside the file. what: the folder, when
        // it is not the one path names (a link led elsewhere).
        creating,
        // The new file could not be written in full.
        writing,
        // A missing folder on the way could not be made. what: that folder.
        making,
        // It could not take the old file's place. what: the file replaced,
        // when it is not path itself (a link led elsewhere).
        replacing,
        // path is longer than the system can look up.
        too_long,
    };
    Step step = creating;
    std::string what;
    std::string why;
};

// Puts contents in place of the file at path, so that the file is at every
// moment either the old or the new one. A link at path is followed, but only
// where no other user can change where it leads or what lies at its end; the
// new file is written beside the file it replaces, under a name nobody else
// can have made, and takes its place only once it is complete on the disk. An
// existing file that the player has made read-only, or that is no plain file,
// is refused; otherwise the new file gets the old one's permissions (and
// group, where the player may set it). Returns false, with failure filled
// in, and leaves the old file and its folder as they were on failure.
bool platform_replace_file(const char *path, const std::string &contents, ReplaceFailure &failure);

enum class FileRead { done, missing, failed };

// Reads the whole file at path into contents when it is a plain file of at
// most limit bytes. Never waits for a writer (a pipe, a device): anything
// but a plain file fails, as does a larger one. missing: nothing is there,
// or can be (the name is longer than the system allows).
FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why);

// When the file at path could not be read: the folder on the way to it that
// could not be looked into, or that leads round in a circle, with the reason
// in why. Empty when the file itself was the trouble.
std::string platform_blocked_folder(const char *path, std::string &why);

// The C runtime's error number (errno, or Allegro's copy of it) in plain
// words for the player.
std::string platform_errno_text(int error);
