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
    // Each reading is held to the times taken around it and around the start,
    // so that a late wake-up (a busy machine) is no fault: a slot counted had
    // fallen due by the end of the reading, and one that had fallen due by its
    // beginning is counted.
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds period(FRAME_PERIOD_MS);
    const Clock::time_point beforeStart = Clock::now();
    FrameClock clock;
    clock.start();
    const Clock::time_point afterStart = Clock::now();
    unsigned long due = 0;
    for (int pass = 0; due < 2; ++pass) {
        const Clock::time_point before = Clock::now();
        due = clock.slotsDue();
        const Clock::time_point after = Clock::now();
        EXPECT_LE(due, static_cast<unsigned long>((after - beforeStart) / period))
            << "pass " << pass << ": a slot early";
        EXPECT_GE(due, static_cast<unsigned long>((before - afterStart) / period))
            << "pass " << pass << ": a slot missed";
        if (due < 2)
            clock.idle();
    }
    EXPECT_GE(Clock::now() - beforeStart, 2 * period);
}

} // namespace

} // namespace dstar
