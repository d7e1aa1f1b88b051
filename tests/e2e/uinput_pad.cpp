// A gamepad made with the kernel's uinput, for tests/e2e/controller_uinput.sh:
// the kernel's own input device, where the machine has /dev/uinput. Reads
// lines of events from standard input ("key BTN_SOUTH 1", "abs ABS_HAT0Y 1",
// "syn") and has the device send them; prints "ready" once it exists, and
// removes it at the end of the input.

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    libevdev *device = libevdev_new();
    libevdev_set_name(device, "Test Gamepad");
    libevdev_set_id_bustype(device, BUS_VIRTUAL);
    for (int code : {BTN_SOUTH, BTN_EAST, BTN_START, BTN_TL, BTN_TR})
        libevdev_enable_event_code(device, EV_KEY, code, nullptr);
    input_absinfo hat{};
    hat.minimum = -1;
    hat.maximum = 1;
    input_absinfo stick{};
    stick.minimum = -32768;
    stick.maximum = 32767;
    libevdev_enable_event_code(device, EV_ABS, ABS_HAT0X, &hat);
    libevdev_enable_event_code(device, EV_ABS, ABS_HAT0Y, &hat);
    libevdev_enable_event_code(device, EV_ABS, ABS_X, &stick);
    libevdev_enable_event_code(device, EV_ABS, ABS_Y, &stick);
    libevdev_uinput *uinput = nullptr;
    const int error =
        libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
    if (error != 0) {
        std::fprintf(stderr, "uinput_pad: no device: %s\n", std::strerror(-error));
        return 1;
    }
    std::printf("ready %s\n", libevdev_uinput_get_devnode(uinput));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string kind, name;
        int value = 0;
        words >> kind >> name >> value;
        if (kind == "syn")
            libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
        else if (kind == "key" || kind == "abs") {
            const int type = kind == "key" ? EV_KEY : EV_ABS;
            libevdev_uinput_write_event(uinput, type,
                                        libevdev_event_code_from_name(type, name.c_str()), value);
        }
    }
    libevdev_uinput_destroy(uinput);
    libevdev_free(device);
    return 0;
}
