#include "link/frame_clock.h"

#include <ctime>

namespace dstar {

// An absolute sleep on the clock that steady_clock reads (CLOCK_MONOTONIC with the
// GNU and LLVM libraries): it reads no clock of its own, and the time spent sending
// since the reading does not lengthen it. An interrupted sleep returns early.
void FrameClock::sleepUntil(Clock::time_point wake)
{
    const int64_t wakeNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    timespec deadline;
    deadline.tv_sec = static_cast<time_t>(wakeNs / 1000000000);
    deadline.tv_nsec = static_cast<long>(wakeNs % 1000000000);
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

} // namespace dstar
