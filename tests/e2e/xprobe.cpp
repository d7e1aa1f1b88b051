// What the end-to-end tests need from the X server that the usual command
// line tools don't give: pixels as drawn, and a polite close request.
//
//   xprobe pixel WINDOW X Y             prints "R G B" of that pixel
//   xprobe count WINDOW X Y W H R G B   prints how many pixels of the area
//                                       have exactly that colour
//   xprobe close WINDOW                 asks the window to close, as a
//                                       window manager's close box does
//   xprobe drawn WINDOW                 succeeds once the window shows a
//                                       picture: more than one colour, the
//                                       same a moment later
//   xprobe shown                        prints how many windows the screen
//                                       shows (menus and lists included)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static unsigned long channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    unsigned long v = (pixel >> shift) & mask;
    return mask == 0 ? 0 : mask == 255 ? v : v * 255 / mask;
}

static XImage *grab(Display *d, Window w, int x, int y, int width, int height) {
    XImage *img = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!img) {
        std::fprintf(stderr, "xprobe: cannot read the window's pixels\n");
        std::exit(1);
    }
    return img;
}

static void rgb(XImage *img, int x, int y, unsigned long out[3]) {
    unsigned long p = XGetPixel(img, x, y);
    out[0] = channel(p, img->red_mask);
    out[1] = channel(p, img->green_mask);
    out[2] = channel(p, img->blue_mask);
}

// A window just mapped is one colour until it is drawn; one grabbed while
// it is being drawn differs from the next grab.
static bool drawn(Display *d, Window w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *first = grab(d, w, 0, 0, attributes.width, attributes.height);
    bool several_colours = false;
    const unsigned long corner = XGetPixel(first, 0, 0);
    for (int y = 0; y < attributes.height && !several_colours; ++y)
        for (int x = 0; x < attributes.width && !several_colours; ++x)
            several_colours = XGetPixel(first, x, y) != corner;
    bool still = several_colours;
    if (several_colours) {
        const timespec moment = {0, 50 * 1000 * 1000};
        nanosleep(&moment, nullptr);
        XImage *second = grab(d, w, 0, 0, attributes.width, attributes.height);
        for (int y = 0; y < attributes.height && still; ++y)
            for (int x = 0; x < attributes.width && still; ++x)
                still = XGetPixel(first, x, y) == XGetPixel(second, x, y);
        XDestroyImage(second);
    }
    XDestroyImage(first);
    return still;
}

static int shown(Display *d) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes attributes;
            count += XGetWindowAttributes(d, children[i], &attributes) &&
                     attributes.map_state == IsViewable;
        }
        XFree(children);
    }
    return count;
}

int main(int argc, char **argv) {
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "shown"))) {
        std::fprintf(stderr,
                     "usage: xprobe pixel|count|close|fullscreen|drawn WINDOW ..., xprobe shown\n");
        return 2;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xprobe: no display\n");
        return 1;
    }
    Window w = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 0;
    const char *cmd = argv[1];

    if (!std::strcmp(cmd, "pixel") && argc == 5) {
        XImage *img = grab(d, w, std::atoi(argv[3]), std::atoi(argv[4]), 1, 1);
        unsigned long c[3];
        rgb(img, 0, 0, c);
        std::printf("%lu %lu %lu\n", c[0], c[1], c[2]);
        XDestroyImage(img);
    } else if (!std::strcmp(cmd, "count") && argc == 10) {
        int width = std::atoi(argv[5]), height = std::atoi(argv[6]);
        XImage *img = grab(d, w, std::atoi(argv[3]), std::atoi(argv[4]), width, height);
        unsigned long want[3] = {std::strtoul(argv[7], nullptr, 10),
                                 std::strtoul(argv[8], nullptr, 10),
                                 std::strtoul(argv[9], nullptr, 10)};
        long n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned long c[3];
                rgb(img, x, y, c);
                n += c[0] == want[0] && c[1] == want[1] && c[2] == want[2];
            }
        std::printf("%ld\n", n);
        XDestroyImage(img);
    } else if (!std::strcmp(cmd, "close") && argc == 3) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
    } else if (!std::strcmp(cmd, "fullscreen") && argc == 3) {
        // What a window manager's fullscreen key asks of itself (EWMH).
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // add
        e.xclient.data.l[1] = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        e.xclient.data.l[3] = 1; // from an application
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(d, False);
    } else if (!std::strcmp(cmd, "drawn") && argc == 3) {
        if (!drawn(d, w)) {
            XCloseDisplay(d);
            return 1;
        }
    } else if (!std::strcmp(cmd, "shown") && argc == 2) {
        std::printf("%d\n", shown(d));
    } else {
        std::fprintf(stderr, "xprobe: bad arguments\n");
        return 2;
    }
    XCloseDisplay(d);
    return 0;
}
