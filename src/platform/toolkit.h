// What the platform layer does for the toolkit: its messages, its
// connection, the window's icon. Each system has its own file
// (posix_toolkit.cpp, win32_toolkit.cpp).
#pragma once

#include <string>

class Fl_Window;

// Called after platform_prepare_process: the toolkit's warnings and fatal
// errors go to standard error as platform_write_error writes it, never
// waiting for the stream, where the toolkit's own would; elsewhere the
// toolkit keeps its own.
void platform_prepare_toolkit();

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

// A point on the main monitor, the one the system calls primary, in the
// desktop's coordinates (those of Allegro's monitor information): the
// screen sizes offered are that monitor's. Needs the toolkit connected.
void platform_main_monitor_point(int &x, int &y);

// Shows text in a box titled title and waits until the player has closed it.
using ErrorBox = void (*)(const char *title, const std::string &text);

// Makes the toolkit's error messages reach the player as a box titled
// "Error", shown by show, where the toolkit would otherwise only print them.
void platform_install_error_box(ErrorBox show);
