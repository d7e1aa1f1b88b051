// Windows implementation of the platform layer: the part that talks to
// Allegro.

#include "platform/platform.h"

#include <allegro5/allegro.h>

void platform_choose_display_mode_source() {
    // With no display flags Allegro reads the modes from Direct3D, which it
    // starts for that (about half a second, and the d3d9.dll of the game's
    // folder first). With the OpenGL flag it reads the system's display
    // settings of the primary display instead, the same list, without any
    // graphics driver. Our Allegro is built without Direct3D: without the
    // flag it would report no modes at all.
    al_set_new_display_flags(al_get_new_display_flags() | ALLEGRO_OPENGL);
}
