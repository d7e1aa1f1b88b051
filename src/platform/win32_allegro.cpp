// What the launcher does around Allegro on Windows.

#include "platform/allegro.h"

#include "platform/win32.h"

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

void platform_keep_system_scaling() {
    // Allegro declares the process aware of the screen's scale, per monitor
    // where it can, which would leave the dialog at its size in pixels. The
    // manifest (res/launcher.manifest) already declares it unaware, which
    // makes Allegro's later declaration fail on the systems that hold a
    // process to its manifest; the same declaration made here, before
    // Allegro's, does so where the manifest alone might not. Whichever comes
    // second is refused, which is the point.
    using SetContext = BOOL(WINAPI *)(DPI_AWARENESS_CONTEXT);
    if (auto set_context = system_function<SetContext>(GetModuleHandleW(L"user32.dll"),
                                                       "SetProcessDpiAwarenessContext")) {
        set_context(DPI_AWARENESS_CONTEXT_UNAWARE); // Windows 10 1703 and later
        return;
    }
    // Windows 8.1, and 10 before 1703. Before 8.1 no call can declare a
    // process unaware: there the manifest is all there is.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    using SetAwareness = HRESULT(WINAPI *)(int);
    if (auto set_awareness = system_function<SetAwareness>(shcore, "SetProcessDpiAwareness"))
        set_awareness(0); // PROCESS_DPI_UNAWARE
    if (shcore)
        FreeLibrary(shcore);
}
