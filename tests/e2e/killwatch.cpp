// Kills a process at a precise moment of its work on a directory, for the
// tests that cut a save short.
//
//   killwatch DIR PID EVENT MICROSECONDS
//
// Watches DIR, prints "ready" once the watch is in place, waits for the
// first EVENT on a name in it (create, modify, close_write or moved_to), lets
// MICROSECONDS pass and sends SIGKILL to PID. Prints the name the event was
// about. Exits 0 when it sent the signal, 1 when PID ended first or nothing
// happened within 20 s, 2 on a usage or set-up error.

#include <sys/inotify.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

static long long now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: killwatch DIR PID create|modify|close_write|moved_to MICROSECONDS\n");
        return 2;
    }
    const char *dir = argv[1];
    const pid_t pid = static_cast<pid_t>(std::atol(argv[2]));
    uint32_t mask = 0;
    if (std::strcmp(argv[3], "create") == 0)
        mask = IN_CREATE;
    else if (std::strcmp(argv[3], "modify") == 0)
        mask = IN_MODIFY; // a write, or a truncation
    else if (std::strcmp(argv[3], "close_write") == 0)
        mask = IN_CLOSE_WRITE;
    else if (std::strcmp(argv[3], "moved_to") == 0)
        mask = IN_MOVED_TO;
    else {
        std::fprintf(stderr, "killwatch: unknown event %s\n", argv[3]);
        return 2;
    }
    const long long delay_ns = std::atoll(argv[4]) * 1000LL;

    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir, mask) < 0) {
        std::fprintf(stderr, "killwatch: cannot watch %s: %s\n", dir, std::strerror(errno));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    alignas(inotify_event) char buffer[4096];
    const long long give_up = now_ns() + 20 * 1000000000LL;
    while (now_ns() < give_up) {
        if (kill(pid, 0) != 0)
            return 1;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const long long seen = now_ns();
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // Spin rather than sleep: a sleep overshoots by more than the
        // shortest delays asked for.
        while (now_ns() - seen < delay_ns) {
        }
        const bool sent = kill(pid, SIGKILL) == 0;
        const inotify_event *event = reinterpret_cast<const inotify_event *>(buffer);
        std::printf("%s\n", event->len ? event->name : "");
        return sent ? 0 : 1;
    }
    return 1;
}
