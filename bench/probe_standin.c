/* A display whose monitor probe is slow, for a program started with this
 * library preloaded (LD_PRELOAD). On Xvfb RandR's polling request,
 * XRRGetScreenResources, costs nothing; on real hardware it makes the X
 * server read every monitor's EDID again, 0.5 to 20 s behind docks and
 * hubs. Here each call of it reaching this library waits PROBE_SECONDS
 * (default 1) before it is passed on to libXrandr, and is noted as one line
 * in the file PROBE_LOG, if set.
 *
 * With PROBE_NEVER_PROBED=1 the cached request, XRRGetScreenResourcesCurrent,
 * answers as a server that has not probed its outputs yet: no outputs, no
 * CRTCs, no modes. The polling request still gets the real answer.
 *
 * Only calls that bind by name reach it: a program's own, and those of
 * libraries linked with libXrandr (Allegro). A library that dlopen()s
 * libXrandr and looks functions up in that handle bypasses it. */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef XRRScreenResources *(*query_fn)(Display *, Window);

static query_fn next(const char *name) { return (query_fn)dlsym(RTLD_NEXT, name); }

static void note(const char *what) {
    const char *log = getenv("PROBE_LOG");
    if (!log || !*log)
        return;
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, what, strlen(what)) < 0) {
        /* nothing to do: the count is then short, which the reader sees */
    }
    close(fd);
}

XRRScreenResources *XRRGetScreenResources(Display *display, Window window) {
    note("XRRGetScreenResources\n");
    const char *seconds = getenv("PROBE_SECONDS");
    double delay = seconds && *seconds ? atof(seconds) : 1.0;
    if (delay > 0) {
        struct timespec ts;
        ts.tv_sec = (time_t)delay;
        ts.tv_nsec = (long)((delay - (double)ts.tv_sec) * 1e9);
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
    query_fn real = next("XRRGetScreenResources");
    return real ? real(display, window) : NULL;
}

XRRScreenResources *XRRGetScreenResourcesCurrent(Display *display, Window window) {
    query_fn real = next("XRRGetScreenResourcesCurrent");
    XRRScreenResources *resources = real ? real(display, window) : NULL;
    const char *never = getenv("PROBE_NEVER_PROBED");
    if (resources && never && strcmp(never, "1") == 0) {
        /* One block, freed whole by XRRFreeScreenResources whatever the
         * counts say. */
        resources->noutput = 0;
        resources->ncrtc = 0;
        resources->nmode = 0;
    }
    return resources;
}
