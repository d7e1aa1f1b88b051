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

// Shows popup (the open list, a borderless window) with the toolkit's grab
// of the pointer and the keyboard, so that a press anywhere reaches it,
// while the window under it keeps the system's focus and stays the window
// manager's active window. The grab goes to the toolkit's first window,
// and each system needs its own order:
// - Windows: taken before the popup shows, it goes to the window under it,
//   which keeps the active window; taken after, Wine shows the popup
//   activated, hands the X focus to it, and leaves the focus on nothing
//   once it closes, which some compositors never repair.
// - X: taken after the popup shows, it goes to the popup. Taken on the
//   window that has the focus, its end tells the window manager the focus
//   left that window and came back "from a grab": KWin takes the first as
//   the window losing the focus and ignores the second, and, the X focus
//   being where it was, nothing makes the window active again; under
//   Xwayland the compositor then gives the keyboard to nothing.
// The grab ends with Fl::grab(nullptr).
void platform_show_with_grab(Fl_Window *popup);

// When the system says the event being handled happened, in milliseconds
// of its own clock (which wraps): the X server's time, or the message's.
unsigned long platform_event_time();
