// What the launcher does around Allegro on Linux: nothing is needed.

#include "platform/allegro.h"

// X has no scaling of its own to keep.
void platform_keep_system_scaling() {}

// Allegro has one source here: the X server's list (XRandR).
void platform_choose_display_mode_source() {}
