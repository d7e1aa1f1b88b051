// Writes input events to standard output as the kernel queues them for an
// event device, for the stand-in of tests/e2e/kernel_standin.cpp:
//   pad_events key BTN_SOUTH 1 abs ABS_X 30000 syn dropped ...
// where syn is a SYN_REPORT, dropped a SYN_DROPPED, and codes go by the
// kernel's names. With --read first, it ends once the launcher has read
// them all from the pipe (and so handled them before anything written
// after), or fails after ten seconds, saying so.

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char **argv) {
    std::vector<input_event> events;
    const bool until_read = argc > 1 && !std::strcmp(argv[1], "--read");
    for (int i = until_read ? 2 : 1; i < argc; ++i) {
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
    if (write(1, events.data(), size) != static_cast<ssize_t>(size))
        return 1;
    // A pipe says how much of it is waiting to be read, at either end.
    for (int tries = 0; until_read; ++tries) {
        int waiting = 0;
        if (ioctl(1, FIONREAD, &waiting) != 0 || waiting == 0)
            break;
        if (tries == 1000) {
            std::fprintf(stderr, "pad_events: the launcher did not read the events in 10 s\n");
            return 1;
        }
        const timespec moment = {0, 10 * 1000 * 1000};
        nanosleep(&moment, nullptr);
    }
    return 0;
}
