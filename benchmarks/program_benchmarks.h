#ifndef BENCHMARKS_PROGRAM_BENCHMARKS_H
#define BENCHMARKS_PROGRAM_BENCHMARKS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "benchmarks/stream_run.h"
#include "benchmarks/stream_timing.h"
#include "testing/gateway_receiver.h"
#include "testing/scratch_folder.h"

namespace dstar {

// Where the built programs and the tools of the measures are.
struct BenchmarkTools {
    std::string skerrin;
    std::string daplow;
    std::string floorSender;
    std::string valgrind;         // for the profile
    std::string fakeClockLibrary; // libfaketime, which runs a process's clock faster
};

struct BenchmarkSettings {
    unsigned runs = 20;           // runs of each program for start-up (and skerrin's pacing)
    unsigned replaySeconds = 600; // the replay timed for pacing and drift, on the real clock
    unsigned shortMinutes = 1;    // the two recordings whose peak memory is compared,
    unsigned longMinutes = 60;    // replayed on a clock that runs clockRate times faster
    unsigned clockRate = 60;
    unsigned profileSeconds = 60; // the replay counted by callgrind
    std::string outputFolder;     // table.md, lateness.csv and callgrind.out go here
};

// Runs the built programs against the receiver on the gateway port, one at a time,
// and keeps the figures for the results table. A measure returns false, with
// failure saying why, as soon as a run fails to send its whole stream. The receiver
// must outlive the object.
class ProgramBenchmarks {
public:
    ProgramBenchmarks(const BenchmarkTools& tools, const BenchmarkSettings& settings,
                      GatewayReceiver& receiver);
    ProgramBenchmarks(const ProgramBenchmarks&) = delete;
    ProgramBenchmarks& operator=(const ProgramBenchmarks&) = delete;

    bool measureTextSender();   // pacing, processor time, memory and start-up of skerrin
    bool measureReplay();       // the long replay; writes lateness.csv
    bool measureMemory();       // the short and the long recording on the fast clock
    bool measureStartUp();      // daplow and the floor sender
    bool measureFloorStreams(); // the floor sender's two streams, each as long as the replay
    bool profileReplay();       // writes callgrind.out

    // The figures measured so far as a Markdown table with its notes, after a
    // line that says when and on what machine.
    std::string report() const;
    // Writes the report to table.md in the output folder; false when it cannot.
    bool writeReport();
    const std::string& failure() const { return reason; }

private:
    // The median and the maximum of the start-up times of several runs.
    struct StartUpFigures {
        int64_t medianNs = 0;
        int64_t maximumNs = 0;
    };
    static StartUpFigures startUpOf(const std::vector<int64_t>& timesNs);
    std::string table() const;

    // The path of a recording of a header and this many frames, written once.
    std::string recordingOf(size_t frames);
    // Whether the run exited with 0 and sent two header copies, frames frames and
    // an end frame, and its memory was read; otherwise failure says what went wrong.
    bool isWhole(const StreamRun& run, size_t frames, const std::string& what);
    // The environment of a program whose clock runs clockRate times faster.
    std::vector<std::pair<std::string, std::string>> fastClock() const;

    const BenchmarkTools tools;
    const BenchmarkSettings settings;
    GatewayReceiver& receiver;
    ScratchFolder folder;
    std::map<size_t, std::string> recordings;
    std::string reason;

    // How one long stream (or, for skerrin, its runs together) kept to the grid and
    // what it cost.
    struct StreamFigures {
        PacingFigures pacing;
        int64_t driftNs = 0;
        int64_t trendNs = 0;
        int64_t processorNs = 0; // the whole run; for skerrin the mean of its runs
        int64_t processorPerMinuteNs = 0;
        double wakeUpsPerSecond = 0; // of stream
    };
    // The figures of runs that together sent lateness.size() frames.
    static StreamFigures figuresOf(const std::vector<int64_t>& latenessNs, int64_t processorNs, long wakeUps,
                                   unsigned runs);
    // Runs the floor sender's stream of the replay's length, sleeping as mode says.
    bool measureFloorStream(const std::string& mode, StreamFigures& figures);

    StreamFigures skerrinStream;
    StreamFigures daplowStream;
    StreamFigures floorStream;    // a 10 ms sleep after each pass
    StreamFigures deadlineStream; // a sleep until the next frame is due
    long skerrinPeakKiB = 0;
    long daplowReplayPeakKiB = 0;
    long daplowShortPeakKiB = 0;
    long daplowLongPeakKiB = 0;
    long daplowLongGrowthKiB = 0; // of the peak, from the end of the first minute to the end
    long floorPeakKiB = 0;
    long floorFastClockPeakKiB = 0;
    StartUpFigures skerrinStartUp;
    StartUpFigures daplowStartUp;
    StartUpFigures floorStartUp;
};

} // namespace dstar

#endif
