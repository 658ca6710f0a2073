#include "link/frame_clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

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
    const int64_t nextDueNs = (elapsedNs / FRAME_PERIOD_NS + 1) * FRAME_PERIOD_NS;
    return std::min(nextDueNs, elapsedNs + IDLE_SLEEP_NS);
}

void FrameClock::idle() const
{
    const Clock::time_point wake = startTime + std::chrono::nanoseconds(nextWakeNs(lastElapsedNs));
#if defined(CLOCK_MONOTONIC) && defined(TIMER_ABSTIME) && !defined(_WIN32)
    // An absolute sleep on the clock that steady_clock reads (CLOCK_MONOTONIC with
    // the GNU and LLVM libraries): it reads no clock of its own, and the time spent
    // sending since the reading does not lengthen it.
    const int64_t wakeNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    timespec deadline;
    deadline.tv_sec = static_cast<time_t>(wakeNs / 1000000000);
    deadline.tv_nsec = static_cast<long>(wakeNs % 1000000000);
    // An interrupted sleep ends the pause early; the next pass reads the clock again.
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
#else
    std::this_thread::sleep_until(wake);
#endif
}

} // namespace dstar
