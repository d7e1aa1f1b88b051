// POSIX implementation of the controller watch: the kernel's event devices
// (/dev/input/event*) of gamepads, read with libevdev on the toolkit's
// descriptor watch, and inotify for the devices that come, go, or become
// readable later (the desktop grants access once the node is there).
//
// Only the event devices, each opened for reading alone: never a grab,
// which would take the controller from the rest of the desktop, and never
// the raw HID node, which a handheld's controller service holds.

#include "platform/controller.h"
#include "platform/posix_controller_devices.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

const char input_folder[] = "/dev/input";

struct Controller {
    int number;
    std::string node; // its name in the input folder
    int fd;
    libevdev *device;
    ControllerState state;
};

ControllerReport report = nullptr;
std::vector<std::unique_ptr<Controller>> controllers;
int next_number = 1;
int inotify_fd = -1;
int folder_watch = -1; // on the input folder, or on /dev while it has none

// event0, event1, ...: the nodes of the kernel's event interface.
bool is_event_node(const char *name) {
    if (std::strncmp(name, "event", 5) != 0 || !name[5])
        return false;
    for (const char *c = name + 5; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

InputDeviceDescription description_of(const libevdev *device) {
    InputDeviceDescription d;
    if (const char *name = libevdev_get_name(device))
        d.name = name;
    d.vendor = static_cast<unsigned>(libevdev_get_id_vendor(device));
    d.product = static_cast<unsigned>(libevdev_get_id_product(device));
    for (int code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(device, EV_KEY, code))
            d.keys.insert(code);
    for (int code = 0; code <= ABS_MAX; ++code)
        if (libevdev_has_event_code(device, EV_ABS, code))
            d.axes.insert(code);
    return d;
}

// The axis's place from -1 to 1 over the range the device gives for it.
float axis(const libevdev *device, int code) {
    const input_absinfo *info = libevdev_get_abs_info(device, code);
    if (!info || info->maximum <= info->minimum)
        return 0;
    const float place = 2.0f * static_cast<float>(info->value - info->minimum) /
                            static_cast<float>(info->maximum - info->minimum) -
                        1.0f;
    return place < -1 ? -1 : place > 1 ? 1 : place;
}

ControllerState state_of(const libevdev *device) {
    ControllerState state;
    const struct {
        int code;
        unsigned button;
    } buttons[] = {
        {BTN_SOUTH, ControllerState::south},           {BTN_EAST, ControllerState::east},
        {BTN_START, ControllerState::start},           {BTN_TL, ControllerState::left_shoulder},
        {BTN_TR, ControllerState::right_shoulder},     {BTN_DPAD_UP, ControllerState::dpad_up},
        {BTN_DPAD_DOWN, ControllerState::dpad_down},   {BTN_DPAD_LEFT, ControllerState::dpad_left},
        {BTN_DPAD_RIGHT, ControllerState::dpad_right},
    };
    for (const auto &b : buttons)
        if (libevdev_get_event_value(device, EV_KEY, b.code) > 0)
            state.buttons |= b.button;
    if (libevdev_has_event_code(device, EV_ABS, ABS_HAT0X)) {
        const int x = libevdev_get_event_value(device, EV_ABS, ABS_HAT0X);
        const int y = libevdev_get_event_value(device, EV_ABS, ABS_HAT0Y);
        if (x != 0)
            state.buttons |= x < 0 ? ControllerState::dpad_left : ControllerState::dpad_right;
        if (y != 0)
            state.buttons |= y < 0 ? ControllerState::dpad_up : ControllerState::dpad_down;
    }
    if (libevdev_has_event_code(device, EV_ABS, ABS_X) &&
        libevdev_has_event_code(device, EV_ABS, ABS_Y)) {
        state.stick_x = axis(device, ABS_X);
        state.stick_y = axis(device, ABS_Y);
    }
    return state;
}

void forget(Controller *controller) {
    Fl::remove_fd(controller->fd);
    libevdev_free(controller->device);
    close(controller->fd);
    const int number = controller->number;
    for (auto i = controllers.begin(); i != controllers.end(); ++i)
        if (i->get() == controller) {
            controllers.erase(i);
            break;
        }
    if (report)
        report(number, nullptr);
}

void tell_if_changed(Controller *controller) {
    const ControllerState state = state_of(controller->device);
    if (state != controller->state) {
        controller->state = state;
        report(controller->number, &state);
    }
}

// Everything the device has to say. Its state is told at each report's end,
// so that a press and release that arrive together both count; after
// events were dropped (the reader fell behind) libevdev brings its copy of
// the state up to date, as the kernel's documentation asks, and the state
// is told once that is done.
void controller_readable(int, void *data) {
    Controller *controller = static_cast<Controller *>(data);
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event;
        const int result = libevdev_next_event(controller->device, flag, &event);
        if (result == LIBEVDEV_READ_STATUS_SYNC) {
            flag = LIBEVDEV_READ_FLAG_SYNC;
        } else if (result == LIBEVDEV_READ_STATUS_SUCCESS) {
            if (event.type == EV_SYN && event.code == SYN_REPORT)
                tell_if_changed(controller);
        } else if (result == -EAGAIN) {
            if (flag != LIBEVDEV_READ_FLAG_SYNC)
                return;
            flag = LIBEVDEV_READ_FLAG_NORMAL;
            tell_if_changed(controller);
        } else {
            // Unplugged (ENODEV), or no longer readable at all.
            forget(controller);
            return;
        }
    }
}

void try_node(const char *name) {
    for (const auto &c : controllers)
        if (c->node == name)
            return;
    const std::string path = std::string(input_folder) + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return; // not yet ours to read: inotify tells when it is
    libevdev *device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        close(fd);
        return;
    }
    const InputDeviceDescription description = description_of(device);
    if (!is_gamepad(description) ||
        ignored_by_environment(description, std::getenv("SDL_GAMECONTROLLER_IGNORE_DEVICES"),
                               std::getenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT"))) {
        libevdev_free(device);
        close(fd);
        return;
    }
    controllers.emplace_back(new Controller{next_number++, name, fd, device, state_of(device)});
    Controller *controller = controllers.back().get();
    Fl::add_fd(fd, FL_READ, controller_readable, controller);
    report(controller->number, &controller->state);
}

void scan_folder() {
    DIR *dir = opendir(input_folder);
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir))
        if (is_event_node(entry->d_name))
            try_node(entry->d_name);
    closedir(dir);
}

void watch_folder() {
    folder_watch = inotify_add_watch(inotify_fd, input_folder,
                                     IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE |
                                         IN_MOVED_FROM | IN_DELETE_SELF);
    if (folder_watch >= 0) {
        scan_folder();
        return;
    }
    // No input device at all yet: the folder comes with the first.
    folder_watch = inotify_add_watch(inotify_fd, "/dev", IN_CREATE | IN_MOVED_TO);
}

void folder_changed(int, void *) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = read(inotify_fd, buffer, sizeof buffer);
    if (length <= 0)
        return;
    bool rewatch = false;
    for (ssize_t at = 0; at < length;) {
        const inotify_event *event = reinterpret_cast<const inotify_event *>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) {
            rewatch = rewatch || event->wd == folder_watch;
        } else if (event->len == 0) {
        } else if (event->wd == folder_watch && std::strcmp(event->name, "input") == 0 &&
                   (event->mask & IN_ISDIR)) {
            rewatch = true;
        } else if (is_event_node(event->name) && (event->mask & (IN_DELETE | IN_MOVED_FROM))) {
            for (const auto &c : controllers)
                if (c->node == event->name) {
                    forget(c.get());
                    break;
                }
        } else if (is_event_node(event->name)) {
            try_node(event->name);
        }
    }
    if (rewatch) {
        if (folder_watch >= 0)
            inotify_rm_watch(inotify_fd, folder_watch);
        watch_folder();
    }
}

} // namespace

void platform_watch_controllers(ControllerReport report_to) {
    report = report_to;
    inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd >= 0)
        Fl::add_fd(inotify_fd, FL_READ, folder_changed);
    watch_folder();
    if (folder_watch < 0) // no inotify: the controllers there are now
        scan_folder();
}

Fl_Window *platform_focused_window() {
    Window focus;
    int revert;
    XGetInputFocus(fl_display, &focus, &revert);
    if (focus == PointerRoot) {
        // The focus follows the pointer: the window under it.
        Window root, child;
        int x, y, window_x, window_y;
        unsigned mask;
        if (!XQueryPointer(fl_display, DefaultRootWindow(fl_display), &root, &child, &x, &y,
                           &window_x, &window_y, &mask))
            return nullptr;
        focus = child;
    }
    // A window manager's frame holds the window as its child.
    for (int depth = 0; focus && focus != PointerRoot && depth < 8; ++depth) {
        if (Fl_Window *window = fl_find(focus))
            return window;
        Window root, parent, *children = nullptr;
        unsigned count;
        if (!XQueryTree(fl_display, focus, &root, &parent, &children, &count))
            return nullptr;
        if (children)
            XFree(children);
        if (parent == root)
            return nullptr;
        focus = parent;
    }
    return nullptr;
}

void platform_stop_watching_controllers() {
    report = nullptr;
    while (!controllers.empty())
        forget(controllers.back().get());
    if (inotify_fd >= 0) {
        Fl::remove_fd(inotify_fd);
        close(inotify_fd);
        inotify_fd = -1;
    }
}
