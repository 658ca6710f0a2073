#include "dsvtdump/listening.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "dsvtdump/capture_writer.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_listener.h"
#include "link/program_platform.h"

namespace dstar {

namespace {

constexpr int POLL_MS = 100;

volatile std::sig_atomic_t interrupted = 0;

void noteInterrupt(int)
{
    interrupted = 1;
}

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char byte[4];
    for (const uint8_t value : bytes) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", value);
        text += byte;
    }
    return text;
}

} // namespace

int listenForStreams(const ListenOptions& options, ProgramFront& front)
{
    // Before the port is bound, so that an interrupt as soon as it listens counts.
    onInterrupt(noteInterrupt);

    std::unique_ptr<CaptureWriter> writer;
    if (options.capturing)
        writer.reset(new CaptureWriter(options.captureFile));
    StreamListener listener(writer.get());
    std::string error;
    if (!listener.open(options.address, options.port, error))
        return front.refuse(error);
    if (options.verbose && !options.json)
        listener.keepStrays();
    std::fprintf(stderr, "%s: listening on %s port %u\n", front.name(), options.address.c_str(),
                 unsigned(options.port));

    const unsigned long count = options.count;
    unsigned long shown = 0;
    const auto show = [&](const std::vector<FinishedStream>& finished) {
        for (const FinishedStream& stream : finished) {
            if (count != 0 && shown == count)
                break;
            const std::string text = options.json ? reportJson(stream, options.capturing) + "\n"
                                                  : reportText(stream, options.capturing);
            std::fputs(text.c_str(), stdout);
            ++shown;
        }
        // Once for all that ended together: a flood of short streams is not a
        // flood of writes.
        std::fflush(stdout);
    };
    // Takes what has arrived, waiting at most timeoutMs, and shows what has ended.
    const auto take = [&](int timeoutMs) {
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        const bool taken = listener.poll(timeoutMs, finished, strays, error);
        for (const auto& stray : strays)
            std::printf("not a link packet (%zu bytes): %s\n", stray.size(), hexOf(stray).c_str());
        show(finished);
        return taken;
    };
    bool failed = false;
    while (!interrupted && !failed && (count == 0 || shown < count))
        failed = !take(POLL_MS);
    if (interrupted && !failed) {
        // What had arrived by the interrupt, then every stream still open.
        failed = !take(0);
        std::vector<FinishedStream> finished;
        failed = failed || !listener.finishAll(finished, error);
        show(finished);
    }
    // What was received and lost, as a capture tool says it at its end.
    const ListenCounts counts = listener.counts();
    if (!options.json && counts.strays > 0)
        std::printf("%zu datagrams were not link packets\n", counts.strays);
    std::fflush(stdout);
    std::fputs(listenSummary(counts, StreamTable::MAX_OPEN_STREAMS).c_str(), stderr);
    if (failed)
        return front.refuse(error);
    return 0;
}

} // namespace dstar
