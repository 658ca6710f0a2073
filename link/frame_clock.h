#ifndef LINK_FRAME_CLOCK_H
#define LINK_FRAME_CLOCK_H

#include <cstdint>
#include <wx/stopwatch.h>

constexpr long FRAME_PERIOD_MS = 20;
constexpr int64_t FRAME_PERIOD_NS = int64_t(FRAME_PERIOD_MS) * 1000000;
constexpr unsigned long IDLE_SLEEP_MS = 10;

// The 20 ms grid of a frame stream. Slot n is due once 20 * (n + 1) ms have passed
// since start; slotsDue reads the stopwatch once and tells how many slots are due
// in all, so a sender that fell behind sends every overdue slot at once and delays
// never add up. Between passes the sender calls idle.
class FrameClock {
public:
    void start();
    unsigned long slotsDue() const;
    static void idle();

private:
    wxStopWatch stopwatch;
};

#endif
