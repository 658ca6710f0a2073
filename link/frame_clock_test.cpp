#include "link/frame_clock.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

namespace dstar {

namespace {

TEST(FrameClock, WakesWhenTheNextSlotFallsDueHoweverFarAway)
{
    const struct {
        const char* name;
        int64_t elapsedNs;
        int64_t wakeNs;
    } rows[] = {
        {"at the start", 0, 20 * NS_PER_MS},
        {"early in the first period", 3 * NS_PER_MS, 20 * NS_PER_MS},
        {"a nanosecond after the start", 1, 20 * NS_PER_MS},
        {"late in the first period", 15 * NS_PER_MS, 20 * NS_PER_MS},
        {"a nanosecond before the first slot", 20 * NS_PER_MS - 1, 20 * NS_PER_MS},
        {"just as the first slot fell due", 20 * NS_PER_MS, 40 * NS_PER_MS},
        {"a nanosecond after the first slot fell due", 20 * NS_PER_MS + 1, 40 * NS_PER_MS},
        {"early in the period of slot 1", 21 * NS_PER_MS, 40 * NS_PER_MS},
        {"late in the period of slot 1", 31 * NS_PER_MS, 40 * NS_PER_MS},
        {"after an hour, early in a period", 3600000 * NS_PER_MS + 2 * NS_PER_MS,
         3600000 * NS_PER_MS + 20 * NS_PER_MS},
        {"after an hour, late in a period", 3600000 * NS_PER_MS + 12 * NS_PER_MS,
         3600000 * NS_PER_MS + 20 * NS_PER_MS},
        {"after a stall of 5 s, mid-period", 5007 * NS_PER_MS, 5020 * NS_PER_MS},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FrameClock::nextWakeNs(row.elapsedNs), row.wakeNs) << row.name;
}

TEST(FrameClock, NoSlotIsDueBeforeItsTime)
{
    const auto started = std::chrono::steady_clock::now();
    FrameClock clock;
    clock.start();
    unsigned long due = 0;
    while ((due = clock.slotsDue()) < 2)
        clock.idle();
    EXPECT_EQ(due, 2u);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2 * FRAME_PERIOD_MS));
}

} // namespace

} // namespace dstar
