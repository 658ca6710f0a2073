#ifndef BENCHMARKS_STREAM_RUN_H
#define BENCHMARKS_STREAM_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "testing/gateway_receiver.h"
#include "testing/program_run.h"

// One run of a built program against the receiver: the stream as it arrived and
// what the run cost the host.
struct StreamRun {
    int exitStatus = NOT_STARTED;
    std::string standardError;
    std::vector<Datagram> stream;
    bool ended = false;        // an end frame came
    int64_t startUpNs = 0;     // from just before the process started to the first datagram
    int64_t processorNs = 0;   // user and system time
    long peakResidentKiB = 0;  // the largest resident set the process had
};

// Runs the program and takes what it sends until an end frame comes (or, with
// untilEndFrame false, the first datagram), or until none comes for a while: the
// first may take firstTimeoutMs, each further one 2 s. Datagrams queued before
// the run are dropped. The receiver must outlive the call.
StreamRun runStream(GatewayReceiver& receiver, const std::string& path, const ProgramOptions& options,
                    bool untilEndFrame = true, int firstTimeoutMs = 10000);

#endif
