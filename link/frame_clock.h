#ifndef LINK_FRAME_CLOCK_H
#define LINK_FRAME_CLOCK_H

#include <chrono>
#include <cstdint>

namespace dstar {

constexpr int64_t NS_PER_MS = 1000000;
constexpr long FRAME_PERIOD_MS = 20;
constexpr int64_t FRAME_PERIOD_NS = FRAME_PERIOD_MS * NS_PER_MS;

// The 20 ms grid of a frame stream, on the monotonic clock, so that a step of
// the time of day never stalls or bursts a stream. Slot n is due once
// 20 * (n + 1) ms have passed since start. Each pass of a sender calls slotsDue
// once, sends every slot that is due (all at once when it fell behind, so delays
// never add up), then calls idle, which sleeps until the next: one wake-up a frame.
class FrameClock {
public:
    void start();
    // Reads the clock: how many slots are due in all since start.
    unsigned long slotsDue();
    // Sleeps until the wake-up that the last reading calls for (nextWakeNs), however
    // far away. A signal that interrupts the sleep ends it early; the next pass reads
    // the clock again.
    void idle() const;

    // Nanoseconds after start at which a pass that read elapsedNs next wakes: when
    // the next slot falls due.
    static int64_t nextWakeNs(int64_t elapsedNs);

private:
    using Clock = std::chrono::steady_clock;
    // The platform's sleep until wake on the clock that Clock reads.
    static void sleepUntil(Clock::time_point wake);

    Clock::time_point startTime;
    int64_t lastElapsedNs = 0;
};

} // namespace dstar

#endif
