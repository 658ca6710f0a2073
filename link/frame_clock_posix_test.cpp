#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

namespace dstar {

namespace {

// The idle sleep waits on CLOCK_MONOTONIC for a time read from steady_clock: the two
// must be one clock, or every pause would end at a meaningless moment.
TEST(FrameClock, SteadyClockIsTheMonotonicClock)
{
    timespec before;
    timespec after;
    ASSERT_EQ(::clock_gettime(CLOCK_MONOTONIC, &before), 0);
    const int64_t steadyNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    ASSERT_EQ(::clock_gettime(CLOCK_MONOTONIC, &after), 0);
    const int64_t beforeNs = int64_t(before.tv_sec) * 1000000000 + before.tv_nsec;
    const int64_t afterNs = int64_t(after.tv_sec) * 1000000000 + after.tv_nsec;
    EXPECT_GE(steadyNs, beforeNs);
    EXPECT_LE(steadyNs, afterNs);
}

} // namespace

} // namespace dstar
