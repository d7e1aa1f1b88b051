/* Stands in for the game: notes the moment it runs and ends. The benchmark
 * reads the time from the file named by BENCH_GAME_STAMP. */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);

    const char *stamp = getenv("BENCH_GAME_STAMP");
    if (!stamp)
        return 1;
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.tmp", stamp);
    char line[64];
    int n = snprintf(line, sizeof line, "%lld %ld\n", (long long)now.tv_sec, now.tv_nsec);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 1;
    /* Renamed into place so the benchmark never reads half a line. */
    int ok = write(fd, line, (size_t)n) == n;
    ok = close(fd) == 0 && ok;
    return ok && rename(temporary, stamp) == 0 ? 0 : 1;
}
