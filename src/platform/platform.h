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

// True when something exists under this name (relative names are looked up
// in the current working directory). Only existence is tested.
bool platform_file_exists(const char *name);

// Creates the directory named by path, and any missing parents, so that a
// fresh account still ends up with a settings directory. A trailing
// separator is allowed. Returns true when the directory exists afterwards.
bool platform_make_directory(const char *path);

// The separator used when the launcher turns a path object into text.
char platform_path_separator();

// Starts the program named by command_line as a separate process with the
// launcher's environment and working directory, and does not wait for it.
// The name is looked up as the player's system does for a program started by
// name: the launcher's own directory first, then the current directory. The
// text may be modified. Returns false, with the reason and the program's
// place in why, when nothing could be started.
bool platform_start_program(char *command_line, std::string &why);

// Gives the window the launcher's icon; must be called before the window is
// first shown. Without an icon the window keeps the system's default one.
void platform_set_window_icon(Fl_Window *window);

// Connects the toolkit to the display server at once where that is worth
// doing before Allegro starts its thread; elsewhere it does nothing.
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

// Makes the toolkit's error messages reach the player as a box titled
// "Error" where the toolkit would otherwise only print them.
void platform_install_error_box();

// Replaces target by the fully written file temp_name, so that target is at
// every moment either the old or the new file. An existing target that the
// player has made read-only is refused; otherwise the new file gets the old
// one's permissions (and group, where the player may set it). Returns false,
// with why, and leaves target untouched on failure; temp_name is then still
// there.
bool platform_replace_file(const char *temp_name, const char *target, std::string &why);

enum class FileRead { done, missing, failed };

// Reads the whole file at path into contents when it is a plain file of at
// most limit bytes. Never waits for a writer (a pipe, a device): anything
// but a plain file fails, as does a larger one. missing: nothing is there.
FileRead platform_read_file(const char *path, std::size_t limit, std::string &contents,
                            std::string &why);

// The file that path finally names once symbolic links are followed (path
// itself when it is none), so that a file kept elsewhere behind a link is
// replaced where it lies. The target need not exist yet.
std::string platform_resolve_links(const char *path);

// The C runtime's error number (errno, or Allegro's copy of it) in plain
// words for the player.
std::string platform_errno_text(int error);

// Why a file larger than limit bytes is not read, in plain words.
std::string platform_too_large_text(std::size_t limit);
