// A stand-in for the kernel's side of its input devices, preloaded into the
// launcher by tests/e2e/controller.sh: the machines the tests run on have no
// input devices, and no way to make one.
//
// The nodes in the launcher's /dev/input are named pipes that the test
// writes input events into, as the kernel would queue them; a device's
// description (tests/controllers/*.txt, under the node's name in the folder
// KERNEL_STANDIN_DEVICES) answers the questions the kernel answers with
// ioctl(): name, identity, codes, ranges, and the state of the moment, kept
// up to date from the events the launcher reads. When the test closes a
// pipe the device is unplugged: a read fails with ENODEV. Everything above
// that (the scan, inotify, libevdev, the toolkit) runs as on a player's
// machine. A grab is refused and recorded in the file KERNEL_STANDIN_GRABS.

#include "controllers/fixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, DeviceFixture> devices; // by node name

// The node name ("event3") of fd, when it is one of the input nodes.
std::string node_of(int fd) {
    char link[64], target[256];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return "";
    target[length] = 0;
    const char prefix[] = "/dev/input/event";
    if (std::strncmp(target, prefix, sizeof prefix - 1) != 0)
        return "";
    return target + std::strlen("/dev/input/");
}

DeviceFixture *device_of(int fd) {
    const std::string node = node_of(fd);
    if (node.empty())
        return nullptr;
    auto found = devices.find(node);
    if (found == devices.end()) {
        const char *folder = std::getenv("KERNEL_STANDIN_DEVICES");
        DeviceFixture fixture =
            read_device_fixture(std::string(folder ? folder : ".") + "/" + node + ".txt");
        if (!fixture.error.empty())
            std::fprintf(stderr, "kernel stand-in: %s\n", fixture.error.c_str());
        found = devices.emplace(node, fixture).first;
    }
    return &found->second;
}

// Copies the bits of codes into the caller's buffer of size bytes.
int bits(void *buffer, unsigned size, const std::set<int> &codes) {
    unsigned char *out = static_cast<unsigned char *>(buffer);
    std::memset(out, 0, size);
    for (int code : codes)
        if (code >= 0 && static_cast<unsigned>(code / 8) < size)
            out[code / 8] |= 1 << (code % 8);
    return static_cast<int>(size);
}

int copy_text(void *buffer, unsigned size, const std::string &text) {
    const unsigned length = std::min<unsigned>(size, text.size() + 1);
    std::memcpy(buffer, text.c_str(), length);
    return static_cast<int>(length);
}

int fail(int error) {
    errno = error;
    return -1;
}

int answer(DeviceFixture &d, unsigned long request, void *arg) {
    const unsigned size = _IOC_SIZE(request);
    const unsigned nr = _IOC_NR(request);
    if (request == EVIOCGVERSION) {
        *static_cast<int *>(arg) = EV_VERSION;
        return 0;
    }
    if (request == EVIOCGID) {
        input_id *id = static_cast<input_id *>(arg);
        id->bustype = static_cast<__u16>(d.bus);
        id->vendor = static_cast<__u16>(d.description.vendor);
        id->product = static_cast<__u16>(d.description.product);
        id->version = static_cast<__u16>(d.version);
        return 0;
    }
    if (_IOC_TYPE(request) != 'E')
        return fail(ENOTTY);
    if (request == EVIOCGRAB) {
        if (const char *grabs = std::getenv("KERNEL_STANDIN_GRABS"))
            if (FILE *f = std::fopen(grabs, "a")) {
                std::fprintf(f, "grab %ld\n", reinterpret_cast<long>(arg));
                std::fclose(f);
            }
        return fail(EBUSY);
    }
    if (_IOC_DIR(request) != _IOC_READ)
        return fail(EINVAL);
    if (nr == _IOC_NR(EVIOCGNAME(0)))
        return copy_text(arg, size, d.description.name);
    if (nr == _IOC_NR(EVIOCGPHYS(0)))
        return copy_text(arg, size, "stand-in/input0");
    if (nr == _IOC_NR(EVIOCGUNIQ(0)))
        return fail(ENOENT);
    if (nr == _IOC_NR(EVIOCGPROP(0)))
        return bits(arg, size, d.properties);
    if (nr == _IOC_NR(EVIOCGKEY(0)))
        return bits(arg, size, d.down);
    if (nr == _IOC_NR(EVIOCGLED(0)) || nr == _IOC_NR(EVIOCGSW(0)))
        return bits(arg, size, {});
    if (nr >= _IOC_NR(EVIOCGABS(0)) && nr < _IOC_NR(EVIOCGABS(0)) + ABS_CNT &&
        size == sizeof(input_absinfo)) {
        auto found = d.axes.find(static_cast<int>(nr - _IOC_NR(EVIOCGABS(0))));
        if (found == d.axes.end())
            return fail(EINVAL);
        *static_cast<input_absinfo *>(arg) = found->second;
        return 0;
    }
    if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr < _IOC_NR(EVIOCGBIT(0, 0)) + EV_CNT) {
        switch (nr - _IOC_NR(EVIOCGBIT(0, 0))) {
        case 0: {
            std::set<int> types = {EV_SYN};
            if (!d.description.keys.empty())
                types.insert(EV_KEY);
            if (!d.description.axes.empty())
                types.insert(EV_ABS);
            if (!d.relative.empty())
                types.insert(EV_REL);
            return bits(arg, size, types);
        }
        case EV_KEY:
            return bits(arg, size, d.description.keys);
        case EV_ABS:
            return bits(arg, size, d.description.axes);
        case EV_REL:
            return bits(arg, size, d.relative);
        default:
            return bits(arg, size, {});
        }
    }
    return fail(EINVAL);
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (DeviceFixture *device = device_of(fd))
        return answer(*device, request, arg);
    static auto real = next<int (*)(int, unsigned long, void *)>("ioctl");
    return real(fd, request, arg);
}

// The events pass as they are; the state the ioctls answer with follows
// them. A pipe whose writer has gone is a device unplugged.
extern "C" ssize_t read(int fd, void *buffer, size_t count) {
    static auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    const ssize_t length = real(fd, buffer, count);
    DeviceFixture *device = length >= 0 ? device_of(fd) : nullptr;
    if (!device)
        return length;
    if (length == 0)
        return fail(ENODEV);
    const input_event *events = static_cast<const input_event *>(buffer);
    for (size_t i = 0; i < static_cast<size_t>(length) / sizeof(input_event); ++i) {
        const input_event &e = events[i];
        if (e.type == EV_KEY && e.value)
            device->down.insert(e.code);
        else if (e.type == EV_KEY)
            device->down.erase(e.code);
        else if (e.type == EV_ABS)
            device->axes[e.code].value = e.value;
    }
    return length;
}
