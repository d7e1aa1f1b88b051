// Writes input events to standard output as the kernel queues them for an
// event device, for the stand-in of tests/e2e/kernel_standin.cpp:
//   pad_events key BTN_SOUTH 1 abs ABS_X 30000 syn dropped ...
// where syn is a SYN_REPORT, dropped a SYN_DROPPED, and codes go by the
// kernel's names.

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    std::vector<input_event> events;
    for (int i = 1; i < argc; ++i) {
        input_event e{};
        if (!std::strcmp(argv[i], "syn") || !std::strcmp(argv[i], "dropped")) {
            e.type = EV_SYN;
            e.code = argv[i][0] == 's' ? SYN_REPORT : SYN_DROPPED;
        } else if ((!std::strcmp(argv[i], "key") || !std::strcmp(argv[i], "abs")) && i + 2 < argc) {
            e.type = argv[i][0] == 'k' ? EV_KEY : EV_ABS;
            const int code = libevdev_event_code_from_name(e.type, argv[i + 1]);
            if (code < 0) {
                std::fprintf(stderr, "pad_events: no code %s\n", argv[i + 1]);
                return 2;
            }
            e.code = static_cast<__u16>(code);
            e.value = std::atoi(argv[i + 2]);
            i += 2;
        } else {
            std::fprintf(stderr, "pad_events: cannot read %s\n", argv[i]);
            return 2;
        }
        events.push_back(e);
    }
    const size_t size = events.size() * sizeof(input_event);
    return write(1, events.data(), size) == static_cast<ssize_t>(size) ? 0 : 1;
}
