// voice_bench: the processor time of decoding a minute of speech-like voice
// frames, the project's decoder (voice_decode) against ambe-judge on the same
// frames in one run, the decoder's peak memory for a minute and an hour, and
// the processor time of encoding the decoded minute again (voice_encode_file);
// writes voice.md.
//
//   voice_bench --judge AMBE_JUDGE [--output FOLDER] [--quick]
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "benchmarks/machine.h"
#include "testing/build_paths.h"
#include "testing/voice_test_frames.h"

// Times decoding and encoding of voice frames by running each program as a child process, one at a
// time, and reading what the kernel charged it. Generated frames go to files in the output folder,
// which the decoders read in alternating runs. The encoder then takes the samples the project's
// decoder left behind, so decoding has to come first. Two more decoder runs, on a short and a long
// recording, supply the peak memory through their standard error. Medians and peaks end up in one
// Markdown table, written to voice.md and to standard output.
extern char** environ;

using namespace dstar;

namespace {

struct Cost {
    // True only when the program exited by itself with status 0. A program that fails later still
    // leaves its time and messages in the other fields; one that could not be started leaves the
    // defaults.
    bool ran = false;
    double processorMs = 0;
    std::string standardError;
};

// Runs the program with its standard error into a file, and takes its user
// and system time from wait4.
Cost run(const std::vector<std::string>& arguments, const std::string& errorFile)
{
    // These pointers refer to the caller's strings, so arguments must stay unchanged until the
    // spawn. posix_spawn wants a list of non-const pointers ended by a null one.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncating on each run lets all runs share one file: what is read back below belongs to this
    // run alone.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    Cost cost;
    // Reports failure by its return value, not through errno. It does not search PATH, so argv[0]
    // must be a path to the program.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return cost;
    int status = 0;
    rusage usage{};
    // Waits for this one child and gets its usage alone, so earlier runs are not counted. Its
    // messages are read only afterwards, when it has finished writing.
    if (wait4(pid, &status, 0, &usage) != pid)
        return cost;
    cost.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Seconds and microseconds both become milliseconds: 1 s 250000 us of user time and 50000 us
    // of system time give 1000 + 300 = 1300 ms.
    cost.processorMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::ifstream in(errorFile);
    std::stringstream text;
    text << in.rdbuf();
    cost.standardError = text.str();
    return cost;
}

bool writeFrames(const std::string& path, size_t count)
{
    std::ofstream out(path, std::ios::binary);
    for (const VoiceFrameBytes& frame : speechLikeFrames(count, 2))
        out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
    return static_cast<bool>(out);
}

// Takes the element in the middle after sorting its own copy: with 11 values, index 5, the sixth
// smallest. The list must not be empty; an even count would give the upper of the two middle
// values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The date in UTC, not local time. Ten characters and the terminating zero fit in the buffer.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

// Finds the figure in a program's messages, or gives -1 when the label is absent. The label is 18
// characters long, and stol stops at the first character after the digits.
long peakOf(const std::string& standardError)
{
    const size_t at = standardError.find("peak_resident_kib=");
    return at == std::string::npos ? -1 : std::stol(standardError.substr(at + 18));
}

} // namespace

int main(int argc, char** argv)
{
    std::string judge;
    std::string output = ".";
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that takes a value matches only if another argument follows. Otherwise it
        // falls to the last branch with the unknown ones, which empties judge and ends the loop,
        // so that the usage is printed.
        if (option == "--judge" && i + 1 < argc)
            judge = argv[++i];
        else if (option == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (option == "--quick")
            quick = true;
        else
            judge.clear(), i = argc;
    }
    if (judge.empty()) {
        std::fputs("usage: voice_bench --judge AMBE_JUDGE [--output FOLDER] [--quick]\n", stderr);
        return 1;
    }
    // Odd counts, so the median is a time that was really measured.
    const int runs = quick ? 3 : 11;
    // Frames in a minute: 3000 of 20 ms each make 60 s.
    const size_t minute = 3000;
    const size_t longMinutes = quick ? 10 : 60;
    const std::string minuteFrames = output + "/voice-minute.ambe";
    const std::string longFrames = output + "/voice-long.ambe";
    const std::string errors = output + "/voice-stderr.txt";
    if (!writeFrames(minuteFrames, minute) || !writeFrames(longFrames, minute * longMinutes)) {
        std::fprintf(stderr, "voice_bench: cannot write the frames in %s\n", output.c_str());
        return 1;
    }
    // Both decode the minute to a file of samples, in turns, `runs` times.
    std::vector<double> own;
    std::vector<double> theirs;
    for (int i = 0; i < runs; ++i) {
        const Cost ours = run({VOICE_DECODE_PATH, minuteFrames, output + "/voice-minute.raw"}, errors);
        const Cost reference = run({judge, minuteFrames, output + "/voice-minute.wav"}, errors);
        if (!ours.ran || !reference.ran) {
            std::fprintf(stderr, "voice_bench: %s failed\n", ours.ran ? judge.c_str() : VOICE_DECODE_PATH);
            return 1;
        }
        own.push_back(ours.processorMs);
        theirs.push_back(reference.processorMs);
    }
    // The encoder on the minute's decoded samples (raw 16-bit, this machine's
    // order, which is little-endian on every arch the project builds for).
    std::vector<double> encoding;
    // Reads the voice-minute.raw that the last decoding run above wrote.
    for (int i = 0; i < runs; ++i) {
        const Cost cost =
            run({VOICE_ENCODE_FILE_PATH, output + "/voice-minute.raw", output + "/voice-minute.enc"}, errors);
        if (!cost.ran) {
            std::fprintf(stderr, "voice_bench: %s failed\n", VOICE_ENCODE_FILE_PATH);
            return 1;
        }
        encoding.push_back(cost.processorMs);
    }
    const Cost shortRun = run({VOICE_DECODE_PATH, "-m", minuteFrames, output + "/voice-minute.raw"}, errors);
    // Also supplies the processor time of the long recording, which is therefore one run and not a
    // median.
    const Cost longRun = run({VOICE_DECODE_PATH, "-m", longFrames, output + "/voice-long.raw"}, errors);
    const long shortPeak = peakOf(shortRun.standardError);
    const long longPeak = peakOf(longRun.standardError);
    std::remove((output + "/voice-long.raw").c_str());
    std::remove(longFrames.c_str());

    std::ostringstream table;
    char line[512];
    table << "Measured on " << today() << ": " << describeMachine() << ".\n\n";
    table << "| measure | voice_decode (the project's decoder) | ambe-judge (mbelib) |\n|---|---:|---:|\n";
    std::snprintf(
        line, sizeof line,
        "| processor time (user + system), a minute of speech-like frames, median of %d | %.1f ms | %.1f ms |\n",
        runs, median(own), median(theirs));
    table << line;
    // A minute of sound is 60000 ms, so a median of 120 ms would show as 500 times real time.
    std::snprintf(line, sizeof line, "| times real time | %.0f | %.0f |\n", 60000 / median(own),
                  60000 / median(theirs));
    table << line;
    std::snprintf(line, sizeof line, "| peak resident memory, 1 minute | %ld KiB | – |\n", shortPeak);
    table << line;
    std::snprintf(line, sizeof line, "| peak resident memory, %zu minutes | %ld KiB | – |\n", longMinutes,
                  longPeak);
    table << line;
    std::snprintf(line, sizeof line, "| processor time, %zu minutes | %.0f ms | – |\n", longMinutes,
                  longRun.processorMs);
    table << line;
    std::snprintf(line, sizeof line,
                  "| processor time, encoding the minute's decoded samples (voice_encode_file), median of %d "
                  "| %.1f ms | – |\n",
                  runs, median(encoding));
    table << line;
    table << "\n- Both programs read the same file of 3,000 frames (60 s) and write its samples to a file "
             "(voice_decode raw samples, ambe-judge a WAV), as separate processes in turns; processor time "
             "from wait4, start-up included.\n"
             "- Peak memory: voice_decode's own VmHWM at its end.\n";
    std::ofstream(output + "/voice.md") << table.str();
    std::fputs(table.str().c_str(), stdout);
    return 0;
}
