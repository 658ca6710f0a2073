#include "dsvtdump/listening.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "dsvtdump/capture_writer.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_listener.h"
#include "dsvtdump/voice_writer.h"
#include "link/hex_text.h"
#include "link/program_platform.h"
#include "link/stop_signals.h"

namespace dstar {

namespace {

constexpr int POLL_MS = 100;

} // namespace

int listenForStreams(const ListenOptions& options, ProgramFront& front)
{
    // Before the port is bound, so that a stop signal as soon as it listens counts.
    catchStopSignals();

    std::unique_ptr<CaptureWriter> writer;
    std::string error;
    if (options.capturing) {
        writer.reset(new CaptureWriter(options.captureFile));
        if (!writer->usable(error))
            return front.refuse(error);
    }
    std::unique_ptr<VoiceWriter> voiceWriter;
    if (options.voicing) {
        voiceWriter.reset(new VoiceWriter(options.voiceFile));
        if (!voiceWriter->usable(2, error))
            return front.refuse(error);
    }
    StreamListener listener(writer.get(), voiceWriter.get());
    if (!listener.open(options.address, options.port, error))
        return front.refuse(error);
    if (options.verbose && !options.json)
        listener.keepStrays();
    std::fprintf(stderr, "%s: listening on %s port %u\n", front.name(), options.address.c_str(),
                 unsigned(options.port));

    const unsigned long count = options.count;
    unsigned long shown = 0;
    bool failed = false;       // error says why
    bool outputFailed = false; // standard output cannot be written: nothing more goes there
    const auto fail = [&](const std::string& reason) {
        if (!failed)
            error = reason;
        failed = true;
    };
    const auto write = [&](const std::string& text, bool flush) {
        std::string reason;
        if (outputFailed || front.writeOutput(text, flush, reason))
            return;
        outputFailed = true;
        fail(reason);
    };
    // Streams past the count are not shown, and their recordings are removed, so
    // that every file written is one a report names.
    const auto show = [&](std::vector<FinishedStream>& finished) {
        for (FinishedStream& stream : finished) {
            std::string reason;
            if (count != 0 && shown == count) {
                if (!stream.captureFile.empty() && !writer->discard(stream.captureFile, reason))
                    fail(reason);
                if (!stream.voiceFile.empty() && !voiceWriter->discard(stream.voiceFile, reason))
                    fail(reason);
                continue;
            }
            write(options.json ? reportJson(stream, options.capturing, options.voicing) + "\n"
                               : reportText(stream, options.capturing, options.voicing),
                  false);
            ++shown;
        }
        // Once for all that ended together: a flood of short streams is not a
        // flood of writes.
        if (!finished.empty())
            write("", true);
    };
    // Takes what has arrived, waiting at most timeoutMs, and shows what has ended.
    const auto take = [&](int timeoutMs) {
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        std::string reason;
        if (!listener.poll(timeoutMs, finished, strays, reason))
            fail(reason);
        for (const auto& stray : strays)
            write("not a link packet (" + std::to_string(stray.size()) + " bytes): " + spacedHex(stray) +
                      "\n",
                  false);
        show(finished);
        if (!strays.empty())
            write("", true);
    };
    while (caughtStopSignal() == 0 && !failed && (count == 0 || shown < count))
        take(POLL_MS);
    if (caughtStopSignal() != 0 && !failed) {
        // What had arrived by the interrupt, then every stream still open.
        take(0);
        std::vector<FinishedStream> finished;
        std::string reason;
        if (!failed && !listener.finishAll(finished, reason))
            fail(reason);
        show(finished);
    } else if (!failed) {
        // The count was reached: the streams still open are not reported.
        std::string reason;
        if (!listener.discardAll(reason))
            fail(reason);
    }
    if (failed) {
        // Every capture begun ends with its frames and record count written, and
        // every stream still open is shown: no report is lost to a failed write.
        std::vector<FinishedStream> finished;
        std::string ignored;
        listener.finishAll(finished, ignored);
        show(finished);
    }
    // What was received and lost, as a capture tool says it at its end.
    const ListenCounts counts = listener.counts();
    if (!options.json && counts.strays > 0)
        write(std::to_string(counts.strays) + " datagrams were not link packets\n", false);
    write("", true);
    std::fputs(listenSummary(counts, StreamTable::MAX_OPEN_STREAMS).c_str(), stderr);
    if (failed)
        return front.refuse(error);
    return 0;
}

} // namespace dstar
