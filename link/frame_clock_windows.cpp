#include "link/frame_clock.h"

#include <thread>

namespace dstar {

// The C++ library's sleep on steady_clock; nothing interrupts it.
void FrameClock::sleepUntil(Clock::time_point wake)
{
    std::this_thread::sleep_until(wake);
}

} // namespace dstar
