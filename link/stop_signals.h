#ifndef LINK_STOP_SIGNALS_H
#define LINK_STOP_SIGNALS_H

#include <memory>

namespace dstar {

// The stop signals, SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl+C
// and Ctrl+Break), once caught, only note themselves: a sender ends its stream with
// its end frame and then dies of the signal; dsvtdump shows what it has and exits.
// One file for POSIX (stop_signals_posix.cpp), one for Windows.

// From now on the stop signals only note themselves. One that was ignored when the
// program started (nohup, a background job of a shell without job control) stays
// ignored. Before this call a stop signal ends the program at once, which is what
// a sender should do while nothing has been sent. A sender calls it right before
// its stream, dsvtdump before it binds its port.
void catchStopSignals();

// The first stop signal noted since catchStopSignals (SIGINT for Ctrl+C and
// Ctrl+Break), or 0 while none has come.
int caughtStopSignal();

// After the stream: when a stop signal was noted, the program dies of it now (on
// POSIX its default action is restored and it is raised again, so that the exit
// status is 128 + its number; on Windows the exit status is that of a program
// ended by Ctrl+C). Returns only when none was noted.
void endByCaughtStopSignal();

// Held around the start of a thread of the program's own: the stop signals are
// blocked in the threads it starts meanwhile (they inherit the mask), so that a
// signal always reaches the main thread, where a blocked read or sleep gives way
// to it. Nothing on Windows, whose console calls its handler on a thread of its own.
class StopSignalsHeldBack {
public:
    StopSignalsHeldBack();
    ~StopSignalsHeldBack();
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;

private:
    struct Mask; // the calling thread's mask before, where the system has one
    std::unique_ptr<Mask> previous;
};

} // namespace dstar

#endif
