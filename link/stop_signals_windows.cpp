#include "link/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <windows.h>

namespace dstar {

namespace {

// The console runs its handlers on a thread of their own.
std::atomic<int> caught(0);

BOOL WINAPI noteControlEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console, logging off, shutting down: the default
    int none = 0;
    caught.compare_exchange_strong(none, SIGINT);
    return TRUE;
}

} // namespace

// A console whose Ctrl+C was turned off for this program (a job started with
// CREATE_NEW_PROCESS_GROUP) keeps it off: only Ctrl+Break then reaches the handler.
void catchStopSignals()
{
    ::SetConsoleCtrlHandler(noteControlEvent, TRUE);
}

int caughtStopSignal()
{
    return caught.load();
}

struct StopSignalsHeldBack::Mask { };

StopSignalsHeldBack::StopSignalsHeldBack() = default;

StopSignalsHeldBack::~StopSignalsHeldBack() = default;

void endByCaughtStopSignal()
{
    if (caught.load() == 0)
        return;
    std::fflush(nullptr);
    // What the console's own handler exits with on Ctrl+C (0xC000013A).
    ::ExitProcess(CONTROL_C_EXIT);
}

} // namespace dstar
