// Running part of a test in a child process, so that a hang or a
// process-wide change (another user, a mount, a resource limit) cannot reach
// the other tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// How many failures the running test has recorded so far.
inline int failed_parts() {
    const ::testing::TestResult *result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// Runs body in a child process that is killed after seconds. Returns the
// child's exit code (1 when body recorded a failure), or 128 plus the signal
// that ended it.
inline int run_body_in_child(const std::function<void()> &body, unsigned seconds) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Failures the test had before the fork are not the child's.
        const int failed_before = failed_parts();
        alarm(seconds);
        body();
        std::fflush(stdout);
        _exit(failed_parts() > failed_before ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gives the calling process (a child, as above) a mount namespace of its
// own, so that what it mounts is seen by nobody else and goes with it:
// root's, or for anyone else one inside a user namespace that maps them
// alone, where the kernel lets users make one. False when neither can be
// had.
inline bool private_mounts() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
        if (geteuid() != uid || getegid() != gid)
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
