// The few operating-system services the launcher needs, as plain functions.
// Each system implements it in its own files; callers never see which.
#pragma once

class Fl_Window;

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
// text may be modified. Returns false when nothing could be started.
bool platform_start_program(char *command_line);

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

// Makes the toolkit's error messages reach the player as a box titled
// "Error" where the toolkit would otherwise only print them.
void platform_install_error_box();

// Replaces target by the fully written file temp_name, so that target is at
// every moment either the old or the new file. Returns false and leaves
// target untouched on failure; temp_name is then still there.
bool platform_replace_file(const char *temp_name, const char *target);
