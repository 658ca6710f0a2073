#ifndef BENCHMARKS_STREAM_RUN_H
#define BENCHMARKS_STREAM_RUN_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gateway_receiver.h"
#include "testing/program_run.h"

namespace dstar {

// One run of a built program against the receiver: the stream as it arrived and
// what the run cost the host.
struct StreamRun {
    int exitStatus = NOT_STARTED;
    std::string standardError;
    std::vector<Datagram> stream;
    bool ended = false;      // an end frame came
    int64_t startUpNs = 0;   // from just before the process started to the first datagram
    int64_t processorNs = 0; // user and system time
    long wakeUps = 0;        // voluntary context switches: each sleep that ended
    // The largest resident set of the program's own image (VmHWM), as read while
    // it ran; 0 when it ended before a reading. The system's figure for the whole
    // process (ru_maxrss) would also count the copy of the benchmark made by fork.
    long peakResidentKiB = 0;
    // Every reading of the peak: how many datagrams had come, and VmHWM in KiB.
    std::vector<std::pair<size_t, long>> residentReadings;
};

// Runs the program and takes what it sends until an end frame comes (or, with
// untilEndFrame false, the first datagram), or until none comes for a while: the
// first may take firstTimeoutMs, each further one 2 s. The peak memory is read
// every 100 ms of datagrams and once after the last. Datagrams queued before the
// run are dropped. The receiver must outlive the call.
StreamRun runStream(GatewayReceiver& receiver, const std::string& path, const ProgramOptions& options,
                    bool untilEndFrame = true, int firstTimeoutMs = 10000);

} // namespace dstar

#endif
