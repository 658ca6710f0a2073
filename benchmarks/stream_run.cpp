#include "benchmarks/stream_run.h"

#include "benchmarks/stream_timing.h"

namespace {

constexpr int NEXT_TIMEOUT_MS = 2000;

int64_t nanosecondsOf(const timeval& time)
{
    return int64_t(time.tv_sec) * 1000000000 + int64_t(time.tv_usec) * 1000;
}

} // namespace

StreamRun runStream(GatewayReceiver& receiver, const std::string& path, const ProgramOptions& options,
                    bool untilEndFrame, int firstTimeoutMs)
{
    receiver.takeQueued();
    StreamRun result;
    ProgramRun run(path, options);
    Datagram datagram;
    int timeoutMs = firstTimeoutMs;
    while (!result.ended && receiver.receive(datagram, timeoutMs)) {
        result.stream.push_back(datagram);
        result.ended = !untilEndFrame || isEndFrame(datagram.bytes);
        timeoutMs = NEXT_TIMEOUT_MS;
    }
    result.exitStatus = run.wait();
    result.standardError = run.standardError();
    if (!result.stream.empty())
        result.startUpNs = result.stream.front().receivedNs - run.startedAtNs();
    const rusage& usage = run.resourceUsage();
    result.processorNs = nanosecondsOf(usage.ru_utime) + nanosecondsOf(usage.ru_stime);
    result.peakResidentKiB = usage.ru_maxrss;
    return result;
}
