/*
 * Starts skerrin, daplow and a floor sender one after another with runStream, and turns what the
 * receiver saw of their datagrams into a Markdown table. A measure builds the command line, runs
 * the program, has isWhole or a shorter check reject an incomplete run, and stores its figures in
 * members that table() reads later. The measures share the cache of generated recordings and the
 * reason string, which holds the latest failure. They don't read each other's figures, so their
 * order is free, but they must have succeeded before report() or writeReport() is called, because
 * table() doesn't check that a figure was measured.
 */
#include "benchmarks/program_benchmarks.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "benchmarks/machine.h"
#include "link/stream_header.h"
#include "testing/recording_builder.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

constexpr int64_t MINUTE_NS = 60000000000;
// With a frame period of 20 ms this is 60000000000 / 20000000 = 3000 frames.
constexpr size_t FRAMES_PER_MINUTE = size_t(MINUTE_NS / FRAME_PERIOD_NS);
// The frames isWhole expects of one skerrin text message, and also the length of the counter cycle
// that recordingOf writes.
constexpr size_t TEXT_FRAMES = 21;
constexpr size_t START_UP_FRAMES = 50; // the recording daplow starts with: one second
// Given to runStream for the callgrind run alone: valgrind translates the program's code as it
// runs, so the first datagram comes far later than in a native run.
constexpr int PROFILE_START_TIMEOUT_MS = 60000;

// The programs run in the benchmark's own environment, as an operator's would.
const Environment AS_GIVEN = {};

void progress(const std::string& text)
{
    // Progress goes to stderr because main prints the report on stdout, which can then be
    // redirected without these lines in it.
    std::fprintf(stderr, "bench: %s\n", text.c_str());
}

// A time spent over streamNs of stream, as the time it takes per minute of stream.
int64_t perMinuteOf(int64_t spentNs, int64_t streamNs)
{
    // The product is taken in double because in int64_t it would overflow once spentNs passed
    // about 0.15 s (9.2e18 / 6e10). For example, 120 ms spent over 600 s of stream gives 12 ms per
    // minute. streamNs must not be zero.
    return int64_t(double(spentNs) * double(MINUTE_NS) / double(streamNs));
}

std::string today()
{
    // The date is in UTC, so near midnight it can differ from the host's local date. The ten
    // characters and their terminator fit the buffer of 16.
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

std::string minutesText(unsigned minutes)
{
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// "10 minutes", or "30 seconds" for what is not a whole number of minutes.
std::string durationText(unsigned seconds)
{
    // 600 gives "10 minutes", while 90 stays "90 seconds" and is not split into minutes and
    // seconds.
    if (seconds % 60 == 0)
        return minutesText(seconds / 60);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// "10-minute", "30-second".
std::string durationAdjective(unsigned seconds)
{
    if (seconds % 60 == 0)
        return std::to_string(seconds / 60) + "-minute";
    return std::to_string(seconds) + "-second";
}

std::string milliseconds(int64_t ns)
{
    char text[32];
    // Two decimals keep steps of 10 µs: 12345678 ns becomes "12.35 ms". A negative time, as for an
    // early frame, keeps its sign.
    std::snprintf(text, sizeof text, "%.2f ms", double(ns) / 1e6);
    return text;
}

std::string mebibytes(long kiB)
{
    char text[32];
    // The input is in KiB, so one division by 1024 is enough: 1536 becomes "1.5 MiB".
    std::snprintf(text, sizeof text, "%.1f MiB", double(kiB) / 1024);
    return text;
}

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The cells must come in the order of the heading row in table(), which is itself built with this
// function. A new column needs a change here, in the alignment line there and in the calls.
std::string row(const std::string& measure, const std::string& skerrin, const std::string& daplow,
                const std::string& floor, const std::string& deadline)
{
    return "| " + measure + " | " + skerrin + " | " + daplow + " | " + floor + " | " + deadline + " |\n";
}

} // namespace

// The tools and settings are copied into const members, so later changes to the caller's objects
// have no effect on the measures. The receiver is kept by reference.
ProgramBenchmarks::ProgramBenchmarks(const BenchmarkTools& tools, const BenchmarkSettings& settings,
                                     GatewayReceiver& receiver)
    : tools(tools), settings(settings), receiver(receiver)
{
}

std::string ProgramBenchmarks::recordingOf(size_t frames)
{
    // Recordings are keyed by frame count alone, so measures that ask for the same length share a
    // file. measureStartUp asks for 50 frames in each pass but writes them once, and with the
    // default settings the 60 s profile reuses the one-minute recording, both being 3000 frames.
    const auto known = recordings.find(frames);
    if (known != recordings.end())
        return known->second;
    // The count given to the builder is one more than the frames, to take in the header written
    // next.
    RecordingBuilder builder(uint32_t(frames + 1));
    builder.header();
    for (size_t i = 0; i < frames; ++i)
        builder.data(uint8_t(i % TEXT_FRAMES));
    // The frames above are numbered 0 to 20 and then from 0 again, so frame 21 carries 0. The file
    // is named after the frame count, which keeps recordings of different lengths apart in the
    // scratch folder.
    const std::string path = folder.write(std::to_string(frames) + ".dvtool", builder.bytes());
    recordings[frames] = path;
    return path;
}

bool ProgramBenchmarks::isWhole(const StreamRun& run, size_t frames, const std::string& what)
{
    // The number of lateness values serves as the number of frames received, so the figures taken
    // from this run later cover exactly the frames checked here.
    const size_t timed = frameLatenessNs(run.stream).size();
    const size_t headers = leadingHeaders(run.stream);
    // Exit status 0 alone doesn't prove a whole stream: datagrams can be lost, or the end frame
    // may not come. A peak of 0 KiB means that the memory was not read, and it would otherwise
    // enter the table as a figure.
    if (run.exitStatus == 0 && run.ended && headers == HEADER_COPIES && timed == frames &&
        run.peakResidentKiB > 0)
        return true;
    // The message gives the status and both counts whichever check failed, and adds the end frame,
    // the memory and the program's own error output only where they have something to tell.
    reason = what + ": exit status " + std::to_string(run.exitStatus) + ", " + std::to_string(headers) +
        " header copies, " + std::to_string(timed) + " of " + std::to_string(frames) + " frames" +
        (run.ended ? "" : ", no end frame") +
        (run.peakResidentKiB > 0 ? "" : ", its memory could not be read") +
        (run.standardError.empty() ? "" : "; it said: " + run.standardError);
    return false;
}

Environment ProgramBenchmarks::fastClock() const
{
    // LD_PRELOAD makes the dynamic loader bring libfaketime into the program, and FAKETIME gives
    // it a zero offset and a speed factor. At "+0 x60" a 20 ms wait by the program's clock lasts
    // about a third of a millisecond of real time.
    return {{"LD_PRELOAD", tools.fakeClockLibrary},
            {"FAKETIME", "+0 x" + std::to_string(settings.clockRate)}};
}

ProgramBenchmarks::StreamFigures ProgramBenchmarks::figuresOf(const std::vector<int64_t>& latenessNs,
                                                              int64_t processorNs, long wakeUps,
                                                              unsigned runs)
{
    StreamFigures figures;
    // The stream's length comes from the frames and not from a clock: 20 text messages of 21
    // frames are 420 frames, or 8.4 s. The callers pass at least one frame and one run, which the
    // divisions below depend on.
    const int64_t streamNs = int64_t(latenessNs.size()) * FRAME_PERIOD_NS;
    figures.pacing = summarisePacing(latenessNs);
    figures.driftNs = driftNs(latenessNs);
    figures.trendNs = trendNs(latenessNs);
    // processorNs is the total of the runs. The mean divides it by the runs, while the figure per
    // minute sets the whole total against the whole stream. With 60 ms over 20 runs and 8.4 s of
    // stream, that is 3 ms per run but about 429 ms per minute, as start-up weighs heavily on
    // short streams.
    figures.processorNs = processorNs / int64_t(runs);
    figures.processorPerMinuteNs = perMinuteOf(processorNs, streamNs);
    figures.wakeUpsPerSecond = double(wakeUps) * 1e9 / double(streamNs);
    return figures;
}

bool ProgramBenchmarks::measureTextSender()
{
    progress("sending " + std::to_string(settings.runs) + " text messages with skerrin");
    std::vector<int64_t> lateness;
    std::vector<int64_t> startUps;
    int64_t processorNs = 0;
    long wakeUps = 0;
    for (unsigned i = 0; i < settings.runs; ++i) {
        const StreamRun run =
            runStream(receiver, tools.skerrin, optionsOf({"N0CALL_B", "-text", "BENCHMARK"}, AS_GIVEN));
        // The first incomplete run ends the measure before the stream and start-up figures are
        // set, so those never come from part of the runs.
        if (!isWhole(run, TEXT_FRAMES, "skerrin"))
            return false;
        // Lateness is counted from the run's own second header copy, which is why values of
        // separate runs can be pooled for the median and the percentile.
        const std::vector<int64_t> own = frameLatenessNs(run.stream);
        lateness.insert(lateness.end(), own.begin(), own.end());
        startUps.push_back(run.startUpNs);
        processorNs += run.processorNs;
        wakeUps += run.wakeUps;
        // Memory is the largest peak of the runs, whereas processor time and wake-ups are summed
        // and divided in figuresOf.
        skerrinPeakKiB = std::max(skerrinPeakKiB, run.peakResidentKiB);
    }
    // The drift figures of one superframe say nothing; the table leaves them out.
    skerrinStream = figuresOf(lateness, processorNs, wakeUps, settings.runs);
    skerrinStartUp = startUpOf(startUps);
    return true;
}

bool ProgramBenchmarks::measureReplay()
{
    // Multiplying before dividing keeps this exact: 600 s gives 600 × 3000 / 60 = 30000 frames,
    // and 30 s gives 1500.
    const size_t frames = settings.replaySeconds * FRAMES_PER_MINUTE / 60;
    progress("replaying " + durationText(settings.replaySeconds) + " (" + std::to_string(frames) +
             " frames) with daplow");
    const StreamRun run =
        runStream(receiver, tools.daplow, optionsOf({"N0CALL_B", recordingOf(frames)}, AS_GIVEN));
    if (!isWhole(run, frames, "daplow"))
        return false;
    const std::vector<int64_t> lateness = frameLatenessNs(run.stream);
    daplowStream = figuresOf(lateness, run.processorNs, run.wakeUps, 1);
    daplowReplayPeakKiB = run.peakResidentKiB;

    std::ofstream csv(settings.outputFolder + "/lateness.csv");
    csv << "frame,lateness_ms\n";
    for (size_t i = 0; i < lateness.size(); ++i)
        csv << i << ',' << double(lateness[i]) / 1e6 << '\n';
    // A stream that failed to open stays in its failed state through all the writes above, so one
    // check here covers that too.
    if (!csv) {
        reason = "cannot write " + settings.outputFolder + "/lateness.csv";
        return false;
    }
    return true;
}

bool ProgramBenchmarks::measureMemory()
{
    // Checked before any replay starts, since both recordings and the floor sender below need the
    // faster clock.
    if (tools.fakeClockLibrary.empty()) {
        reason = "libfaketime is missing (scripts/setup bench installs it)";
        return false;
    }
    for (const unsigned minutes : {settings.shortMinutes, settings.longMinutes}) {
        const size_t frames = minutes * FRAMES_PER_MINUTE;
        progress("replaying " + minutesText(minutes) + " with daplow on a clock " +
                 std::to_string(settings.clockRate) + " times faster");
        const StreamRun run =
            runStream(receiver, tools.daplow, optionsOf({"N0CALL_B", recordingOf(frames)}, fastClock()));
        if (!isWhole(run, frames, "daplow on the fast clock"))
            return false;
        // The short recording supplies just its peak; the growth below is taken from the long one.
        if (minutes == settings.shortMinutes) {
            daplowShortPeakKiB = run.peakResidentKiB;
            continue;
        }
        daplowLongPeakKiB = run.peakResidentKiB;
        // The first reading once a minute of frames had come, after the headers.
        const auto firstMinute = std::find_if(
            run.residentReadings.begin(), run.residentReadings.end(),
            [](const std::pair<size_t, long>& reading) { return reading.first >= 2 + FRAMES_PER_MINUTE; });
        // A reading pairs the number of datagrams received so far with the resident KiB at that
        // moment. The two header copies count as well, so the first minute ends at 2 + 3000 = 3002
        // datagrams. Without such a reading there is no baseline for the growth.
        if (firstMinute == run.residentReadings.end()) {
            reason = "daplow's memory could not be read after its first minute";
            return false;
        }
        // The whole run's peak less the resident size after one minute: 5000 KiB against 4900 KiB
        // is a growth of 100 KiB. Taking the baseline that late keeps start-up allocations out of
        // it.
        daplowLongGrowthKiB = run.peakResidentKiB - firstMinute->second;
    }
    // Without arguments the floor sender sends a single datagram and no stream, so isWhole, which
    // wants header copies, frames and an end frame, can't judge it. The check below asks for a
    // clean exit, some datagram and a memory reading instead.
    const StreamRun floor = runStream(receiver, tools.floorSender, optionsOf({}, fastClock()), false);
    if (floor.exitStatus != 0 || floor.stream.empty() || floor.peakResidentKiB == 0) {
        reason = "the floor sender failed on the fast clock: exit status " + std::to_string(floor.exitStatus);
        return false;
    }
    floorFastClockPeakKiB = floor.peakResidentKiB;
    return true;
}

bool ProgramBenchmarks::measureStartUp()
{
    progress("starting daplow and the floor sender " + std::to_string(settings.runs) + " times each");
    std::vector<int64_t> daplowTimes;
    std::vector<int64_t> floorTimes;
    for (unsigned i = 0; i < settings.runs; ++i) {
        // The two programs take turns within a pass, so a slow change in the host's load falls on
        // both and not on one of them.
        const StreamRun replay = runStream(receiver, tools.daplow,
                                           optionsOf({"N0CALL_B", recordingOf(START_UP_FRAMES)}, AS_GIVEN));
        if (!isWhole(replay, START_UP_FRAMES, "daplow"))
            return false;
        daplowTimes.push_back(replay.startUpNs);

        // Run in the benchmark's own environment, unlike the floor run in measureMemory, so its
        // start-up time is real time and its memory is free of libfaketime.
        const StreamRun floor = runStream(receiver, tools.floorSender, {}, false);
        if (floor.exitStatus != 0 || floor.stream.empty() || floor.peakResidentKiB == 0) {
            reason = "the floor sender failed: exit status " + std::to_string(floor.exitStatus);
            return false;
        }
        floorTimes.push_back(floor.startUpNs);
        floorPeakKiB = std::max(floorPeakKiB, floor.peakResidentKiB);
    }
    daplowStartUp = startUpOf(daplowTimes);
    floorStartUp = startUpOf(floorTimes);
    return true;
}

ProgramBenchmarks::StartUpFigures ProgramBenchmarks::startUpOf(const std::vector<int64_t>& timesNs)
{
    // A start-up time is the lateness of the first datagram against the start.
    const PacingFigures figures = summarisePacing(timesNs);
    // The percentile and the early and late counts of the summary are dropped, as they refer to
    // the frame grid and mean nothing for start-up times.
    StartUpFigures startUp;
    startUp.medianNs = figures.medianNs;
    startUp.maximumNs = figures.maximumNs;
    return startUp;
}

bool ProgramBenchmarks::measureFloorStreams()
{
    // An empty mode selects the 10 ms sleep. If that stream fails, the second isn't run and
    // failure() tells of the first.
    return measureFloorStream("", floorStream) && measureFloorStream("deadline", deadlineStream);
}

bool ProgramBenchmarks::measureFloorStream(const std::string& mode, StreamFigures& figures)
{
    // Computed as in measureReplay, so that the floor's streams have as many frames as daplow's
    // and the columns can be compared.
    const size_t frames = settings.replaySeconds * FRAMES_PER_MINUTE / 60;
    progress("sending " + durationText(settings.replaySeconds) + " of frames with the floor sender" +
             (mode.empty() ? "" : " (" + mode + ")"));
    // The frame count comes first and the mode follows only when there is one, giving "30000" or
    // "30000 deadline" at the default length.
    std::vector<std::string> arguments = {std::to_string(frames)};
    if (!mode.empty())
        arguments.push_back(mode);
    const StreamRun run = runStream(receiver, tools.floorSender, optionsOf(arguments, AS_GIVEN));
    if (!isWhole(run, frames, "the floor sender"))
        return false;
    // The caller's figures are assigned only after the run has passed, so a failed stream leaves
    // them as they were.
    figures = figuresOf(frameLatenessNs(run.stream), run.processorNs, run.wakeUps, 1);
    return true;
}

bool ProgramBenchmarks::profileReplay()
{
    const size_t frames = settings.profileSeconds * FRAMES_PER_MINUTE / 60;
    progress("replaying " + std::to_string(settings.profileSeconds) + " seconds with daplow under callgrind");
    // The program started is valgrind, with daplow and its arguments after valgrind's own options.
    // Valgrind passes on the exit status of the program it runs, so isWhole still judges daplow's.
    const ProgramOptions options =
        optionsOf({"--tool=callgrind", "--callgrind-out-file=" + settings.outputFolder + "/callgrind.out",
                   tools.daplow, "N0CALL_B", recordingOf(frames)},
                  AS_GIVEN);
    const StreamRun run = runStream(receiver, tools.valgrind, options, true, PROFILE_START_TIMEOUT_MS);
    // The run is checked for completeness but its timing, processor time and memory are not kept,
    // since they would include valgrind's own cost. The result is the file callgrind writes.
    return isWhole(run, frames, "daplow under callgrind");
}

std::string ProgramBenchmarks::table() const
{
    // Fills the cells for which there is no figure, which keeps them distinct from a measured
    // zero.
    const std::string none = "–";
    const std::string replay = durationAdjective(settings.replaySeconds) + " replay";
    const std::string shortRecording = std::to_string(settings.shortMinutes) + "-minute recording";
    const std::string longRecording = std::to_string(settings.longMinutes) + "-minute recording";
    const std::string fast = " (clock ×" + std::to_string(settings.clockRate) + ")";
    // One row of a figure of every stream; skerrin's drift says nothing.
    const auto streamRow = [&](const std::string& measure,
                               const std::function<std::string(const StreamFigures&)>& of,
                               bool ofSkerrin = true) {
        // The drift rows pass false for skerrin, whose pooled short runs have no common time axis
        // along which a drift could show.
        return row(measure, ofSkerrin ? of(skerrinStream) : none, of(daplowStream), of(floorStream),
                   of(deadlineStream));
    };
    std::ostringstream text;
    // In the long recording's row the floor cell repeats daplow's short peak, because memory that
    // doesn't grow with length would match it. In the notes, the playing time is rounded up by
    // adding clockRate - 1 before dividing: 60 minutes at ×60 give 3659 / 60 = 60 s, and at ×7
    // they give 3606 / 7 = 515 s.
    text << row("measure", "skerrin", "daplow", "floor, 10 ms sleep", "floor, sleep to the deadline")
         << "|---|---:|---:|---:|---:|\n"
         << row("frames timed",
                std::to_string(skerrinStream.pacing.frames) + " in " + std::to_string(settings.runs) +
                    " streams",
                std::to_string(daplowStream.pacing.frames) + " in one " + replay,
                std::to_string(floorStream.pacing.frames) + " in one stream",
                std::to_string(deadlineStream.pacing.frames) + " in one stream")
         << streamRow("lateness, median",
                      [](const StreamFigures& f) { return milliseconds(f.pacing.medianNs); })
         << streamRow("lateness, 99th percentile",
                      [](const StreamFigures& f) { return milliseconds(f.pacing.percentile99Ns); })
         << streamRow("lateness, maximum",
                      [](const StreamFigures& f) { return milliseconds(f.pacing.maximumNs); })
         << streamRow("frames early", [](const StreamFigures& f) { return std::to_string(f.pacing.early); })
         << streamRow("frames more than 10 ms late",
                      [](const StreamFigures& f) { return std::to_string(f.pacing.farLate); })
         << streamRow(
                "drift: last frame's lateness less the first's",
                [](const StreamFigures& f) { return milliseconds(f.driftNs); }, false)
         << streamRow(
                "drift: trend of all frames (least squares)",
                [](const StreamFigures& f) { return milliseconds(f.trendNs); }, false)
         << streamRow("processor time (user + system), whole run",
                      [](const StreamFigures& f) { return milliseconds(f.processorNs); })
         << streamRow("processor time (user + system) per minute of stream",
                      [](const StreamFigures& f) { return milliseconds(f.processorPerMinuteNs); })
         << streamRow("wake-ups per second of stream (voluntary context switches)",
                      [](const StreamFigures& f) { return decimal(f.wakeUpsPerSecond); })
         << row("peak resident memory, whole run", mebibytes(skerrinPeakKiB),
                mebibytes(daplowReplayPeakKiB) + " (" + replay + ")",
                mebibytes(floorPeakKiB) + " (one datagram)", none)
         << row("peak resident memory, " + shortRecording + fast, none, mebibytes(daplowShortPeakKiB),
                mebibytes(floorFastClockPeakKiB) + " (one datagram)", none)
         << row("peak resident memory, " + longRecording + fast, none, mebibytes(daplowLongPeakKiB),
                mebibytes(daplowShortPeakKiB) + " (daplow, " + std::to_string(settings.shortMinutes) +
                    " minute)",
                none)
         << row("peak resident memory, growth after the first minute of the " + longRecording, none,
                std::to_string(daplowLongGrowthKiB) + " KiB", "0 KiB (ideal)", none)
         << row("start-up to the first header datagram, median", milliseconds(skerrinStartUp.medianNs),
                milliseconds(daplowStartUp.medianNs), milliseconds(floorStartUp.medianNs), none)
         << row("start-up to the first header datagram, maximum", milliseconds(skerrinStartUp.maximumNs),
                milliseconds(daplowStartUp.maximumNs), milliseconds(floorStartUp.maximumNs), none)
         << "\n- Lateness: a frame's arrival (the kernel's receive time) less its due time, 20 ms × (n + 1) "
            "after the second header copy arrived. Ideally 0, with no frame early and no drift.\n"
         << "- Processor time: of the whole process, start-up included (for skerrin, the mean of its runs); "
            "per minute, over the stream's frames × 20 ms. Wake-ups: the process's voluntary context "
            "switches (from wait4), over the stream's length.\n"
         << "- Peak memory: the peak resident set of the program's own image (VmHWM), read while it runs. "
            "For the recordings, the clock of daplow (and of the floor) runs ×"
         << settings.clockRate << " through libfaketime, so that the " << minutesText(settings.longMinutes)
         << " play in about " << (settings.longMinutes * 60 + settings.clockRate - 1) / settings.clockRate
         << " s.\n"
         << "- Start-up: from just before the fork to the first datagram's arrival, over " << settings.runs
         << " runs (daplow with a one-second recording).\n"
         << "- Floor: a program with the C library alone. For start-up and memory it sends one header-sized "
            "datagram. Its two streams are as long as the replay ("
         << durationText(settings.replaySeconds)
         << "), on the monotonic clock read once a pass: one sleeps 10 ms after each pass, the other until "
            "the next frame is due.\n";
    return text.str();
}

std::string ProgramBenchmarks::report() const
{
    // The text is composed anew at each call, date and machine included. main calls this once to
    // print it and again through writeReport().
    return "Measured on " + today() + ": " + describeMachine() + ".\n\n" + table();
}

bool ProgramBenchmarks::writeReport()
{
    // An existing table.md is replaced. The folder must already exist, as an ofstream doesn't
    // create one; main makes it before the measures start.
    std::ofstream file(settings.outputFolder + "/table.md");
    file << report();
    if (file)
        return true;
    reason = "cannot write " + settings.outputFolder + "/table.md";
    return false;
}

} // namespace dstar
