// Running part of a test in a child process, so that a hang or a
// process-wide change (another user, a mount, a resource limit) cannot reach
// the other tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
