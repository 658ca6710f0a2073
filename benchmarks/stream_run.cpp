/*
 * Runs a program under measurement, gathers the datagrams it sends and reduces the run to arrival
 * times and cost figures. The receive loop fills the stream and samples peak memory on the way.
 * Then the process is waited for, and its exit status, error text and resource usage complete the
 * result.
 */
#include "benchmarks/stream_run.h"

#include <algorithm>

#include "benchmarks/stream_timing.h"
#include "testing/process_memory.h"

namespace dstar {

namespace {

constexpr int NEXT_TIMEOUT_MS = 2000;
constexpr int64_t READING_INTERVAL_NS = 100000000;

int64_t nanosecondsOf(const timeval& time)
{
    return int64_t(time.tv_sec) * 1000000000 + int64_t(time.tv_usec) * 1000;
}

} // namespace

StreamRun runStream(GatewayReceiver& receiver, const std::string& path, const ProgramOptions& options,
                    bool untilEndFrame, int firstTimeoutMs)
{
    // Emptied before the program starts, so a datagram left from an earlier run cannot pass for
    // this one's first.
    receiver.takeQueued();
    StreamRun result;
    ProgramRun run(path, options);
    Datagram datagram;
    int timeoutMs = firstTimeoutMs;
    int64_t readNs = 0;
    const auto readPeak = [&] {
        const long kiB = residentPeakKiB(run.processId());
        // A zero reading leaves the peak from earlier readings as it stands.
        if (kiB == 0)
            return;
        result.residentReadings.emplace_back(result.stream.size(), kiB);
        result.peakResidentKiB = std::max(result.peakResidentKiB, kiB);
    };
    while (!result.ended && receiver.receive(datagram, timeoutMs)) {
        result.stream.push_back(datagram);
        result.ended = !untilEndFrame || isEndFrame(datagram.bytes);
        timeoutMs = NEXT_TIMEOUT_MS;
        if (datagram.receivedNs - readNs >= READING_INTERVAL_NS) {
            readPeak();
            readNs = datagram.receivedNs;
        }
    }
    // Read before wait: once reaped, the process has no memory figure left.
    readPeak();
    if (!result.ended)
        run.kill(); // the stream broke off: a program still running would keep the benchmark waiting
    result.exitStatus = run.wait();
    result.standardError = run.standardError();
    if (!result.stream.empty())
        result.startUpNs = result.stream.front().receivedNs - run.startedAtNs();
    const rusage& usage = run.resourceUsage();
    result.processorNs = nanosecondsOf(usage.ru_utime) + nanosecondsOf(usage.ru_stime);
    result.wakeUps = usage.ru_nvcsw;
    return result;
}

} // namespace dstar
