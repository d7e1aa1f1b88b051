// What the platform layer does around Allegro: its start-up's effect on
// the system's scaling, and where its display modes come from. Each system
// has its own file (posix_allegro.cpp, win32_allegro.cpp).
#pragma once

// The toolkit draws the dialog at a fixed size in pixels, so on a screen set
// to enlarge everything (150 %, 200 %) the system must do the enlarging.
// Allegro's start-up tells the system the opposite, that the program scales
// itself; called before it, this keeps the system's scaling.
void platform_keep_system_scaling();

// Called before Allegro is asked for the display modes: chooses the source
// that gives the primary display's screen sizes without starting a graphics
// driver, where the system has more than one.
void platform_choose_display_mode_source();
