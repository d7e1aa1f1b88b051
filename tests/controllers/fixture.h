// Reads a recorded input device (tests/controllers/*.txt): one item a line,
//   name TEXT                          the device's name
//   id BUS VENDOR PRODUCT VERSION      its identity, as numbers
//   key|rel CODE...                    codes it reports, by the kernel's names
//   abs CODE MIN MAX [FUZZ [FLAT]]     an axis and its range
//   prop PROPERTY...                   its properties (INPUT_PROP_...)
//   down CODE...                       buttons held at the moment
//   value CODE N                       an axis's place at the moment
// and # before a comment. For the device selection's tests and for the
// stand-in for the kernel of the end-to-end tests.
#pragma once

#include "platform/posix_controller_devices.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

struct DeviceFixture {
    InputDeviceDescription description;
    unsigned bus = 0, version = 0;
    std::map<int, input_absinfo> axes;
    std::set<int> relative, properties, down;
    std::string error; // what could not be read, empty when all was
};

inline DeviceFixture read_device_fixture(const std::string &path) {
    DeviceFixture fixture;
    std::ifstream in(path);
    if (!in)
        fixture.error = "cannot read " + path;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string item, word;
        if (!(words >> item) || item[0] == '#')
            continue;
        auto code = [&](int type, const std::string &name) {
            const int c = type == EV_MAX ? libevdev_property_from_name(name.c_str())
                                         : libevdev_event_code_from_name(type, name.c_str());
            if (c < 0)
                fixture.error = path + ": unknown name " + name;
            return c;
        };
        if (item == "name") {
            std::getline(words >> std::ws, fixture.description.name);
        } else if (item == "id") {
            words >> std::hex >> fixture.bus >> fixture.description.vendor >>
                fixture.description.product >> fixture.version;
        } else if (item == "key") {
            while (words >> word)
                fixture.description.keys.insert(code(EV_KEY, word));
        } else if (item == "rel") {
            while (words >> word)
                fixture.relative.insert(code(EV_REL, word));
        } else if (item == "prop") {
            while (words >> word)
                fixture.properties.insert(code(EV_MAX, word));
        } else if (item == "down") {
            while (words >> word)
                fixture.down.insert(code(EV_KEY, word));
        } else if (item == "abs") {
            input_absinfo info{};
            words >> word >> info.minimum >> info.maximum;
            words >> info.fuzz >> info.flat;
            info.value = (info.minimum + info.maximum) / 2;
            const int c = code(EV_ABS, word);
            fixture.description.axes.insert(c);
            fixture.axes[c] = info;
        } else if (item == "value") {
            int value = 0;
            words >> word >> value;
            fixture.axes[code(EV_ABS, word)].value = value;
        } else {
            fixture.error = path + ": unknown item " + item;
        }
    }
    return fixture;
}
