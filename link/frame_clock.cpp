#include "link/frame_clock.h"

#include <wx/utils.h>

void FrameClock::start()
{
    stopwatch.Start(0);
}

unsigned long FrameClock::slotsDue() const
{
    const long elapsed = stopwatch.Time();
    return elapsed < 0 ? 0 : static_cast<unsigned long>(elapsed / FRAME_PERIOD_MS);
}

void FrameClock::idle()
{
    wxMilliSleep(IDLE_SLEEP_MS);
}
