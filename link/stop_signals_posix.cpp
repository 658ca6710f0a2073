#include "link/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace dstar {

namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;

// The stop signals are blocked while it runs, so the first one noted stays.
extern "C" void noteStopSignal(int signal)
{
    if (caught == 0)
        caught = signal;
}

} // namespace

// Without SA_RESTART: a read of a pipe or an open of a named pipe that blocks a
// later recording gives way to the signal (and fails, which ends that file), as
// the frame clock's sleep does (clock_nanosleep is never restarted anyway).
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : STOP_SIGNALS)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0;
    for (const int signal : STOP_SIGNALS) {
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int caughtStopSignal()
{
    return caught;
}

void endByCaughtStopSignal()
{
    const int signal = caught;
    if (signal == 0)
        return;
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Not reached: the signal's default action ends the program.
    std::_Exit(128 + signal);
}

struct StopSignalsHeldBack::Mask {
    sigset_t signals;
};

StopSignalsHeldBack::StopSignalsHeldBack() : previous(new Mask)
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : STOP_SIGNALS)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous->signals);
}

StopSignalsHeldBack::~StopSignalsHeldBack()
{
    ::pthread_sigmask(SIG_SETMASK, &previous->signals, nullptr);
}

} // namespace dstar
