#include "link/arrival_time_warm_up.h"

#include <gtest/gtest.h>

#include "testing/open_files.h"

namespace dstar {

namespace {

// The stamping on arrival itself is checked by the test of the timestamped
// datagram, which warms it up first; here what a listener's start is left with.
TEST(ArrivalTimeWarmUp, GetsAStampOnArrivalOnLoopbackAndLeavesNoSocketOpen)
{
    const size_t openBefore = openFileCount();
    EXPECT_TRUE(warmUpArrivalTimes());
    EXPECT_EQ(openFileCount(), openBefore);
    EXPECT_TRUE(warmUpArrivalTimes()) << "a second start";
}

TEST(ArrivalTimeWarmUp, GivesUpWhenNoSocketCanBeOpened)
{
    const OpenFileLimit limit(0);
    EXPECT_FALSE(warmUpArrivalTimes());
}

} // namespace

} // namespace dstar
