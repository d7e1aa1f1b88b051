// The X server's screen resources as Allegro gets them on Linux: from what
// the server already knows, not by making it probe every monitor.
//
// Allegro lists the display modes with RandR's XRRGetScreenResources, once
// per start. That request makes the server probe every output again (each
// monitor's EDID read over its cable): about 10 ms on sound hardware, from
// half a second to 20 s behind docks, hubs and some drivers, with the whole
// desktop frozen meanwhile. XRRGetScreenResourcesCurrent gives the same
// answer from the server's own record, which the server keeps up to date
// itself when a monitor is plugged in.
//
// Allegro reaches libXrandr by ordinary linking (liballegro's NEEDED list
// has libXrandr.so.2), so its call binds by name, and the executable comes
// first in the order that names are looked up in: this definition, exported
// by the launcher (CMakeLists.txt, --export-dynamic-symbol), is the one
// liballegro calls. Debian's Allegro stays as it is, and the package's
// dependencies stay what the launcher links. The toolkit loads libXrandr
// itself (dlopen) and looks its functions up in that library alone, so it
// never gets here; it does not ask for the screen resources anyway (its
// own RandR 1.0 query, which polls too, is out of this file's reach:
// doc/maintainers.md, "The monitor probe").
//
// Nothing calls this file's function by name from the launcher's code, and
// it has no header: the launcher's target links it directly
// (cmake/launcher_sources.cmake, platform_posix_interposed), not through a
// library from which the linker would leave it out.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) XRRScreenResources *
XRRGetScreenResources(Display *display, Window window) {
    XRRScreenResources *known = XRRGetScreenResourcesCurrent(display, window);
    if (known && known->noutput > 0)
        return known;
    // No outputs known: a server that has never probed them (its record is
    // filled at the first polling request). Then, and only then, the
    // polling request itself, from the library next in line: libXrandr.
    if (known)
        XRRFreeScreenResources(known);
    using Query = XRRScreenResources *(*)(Display *, Window);
    static const auto polling = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XRRGetScreenResources"));
    return polling ? polling(display, window) : nullptr;
}
