/*
 * Counts whole frame periods since start and sleeps to the next boundary, with lastElapsedNs
 * carrying slotsDue's reading to idle.
 */
#include "link/frame_clock.h"

#include <algorithm>

namespace dstar {

void FrameClock::start()
{
    startTime = Clock::now();
    lastElapsedNs = 0;
}

unsigned long FrameClock::slotsDue()
{
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startTime).count();
    lastElapsedNs = std::max<int64_t>(elapsed, 0);
    return static_cast<unsigned long>(lastElapsedNs / FRAME_PERIOD_NS);
}

int64_t FrameClock::nextWakeNs(int64_t elapsedNs)
{
    // Adding 1 after the division keeps the wake-up strictly later: 45 ms gives 60, exactly 20
    // gives 40.
    return (elapsedNs / FRAME_PERIOD_NS + 1) * FRAME_PERIOD_NS;
}

void FrameClock::idle() const
{
    sleepUntil(startTime + std::chrono::nanoseconds(nextWakeNs(lastElapsedNs)));
}

} // namespace dstar
