// GoogleTest's main, but for how a run that skipped something ends: with 77,
// which CTest reports as skipped, when no test failed. GoogleTest itself
// ends such a run with 0, which counts as passed.

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return 77;
    return failed;
}
