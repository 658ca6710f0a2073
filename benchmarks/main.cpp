// programs_bench: measures how skerrin and daplow keep to the 20 ms grid and what
// they cost the host, against a receiver on 127.0.0.1 port 40000, and writes the
// results table (table.md), the lateness of every frame of the long replay
// (lateness.csv) and a callgrind profile of a replay (callgrind.out).
//
//   programs_bench [--output FOLDER] [--runs N] [--replay-minutes N | --replay-seconds N]
//                  [--short-minutes N] [--long-minutes N] [--clock-rate N]
//                  [--profile-seconds N]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "benchmarks/program_benchmarks.h"
#include "testing/build_paths.h"

using namespace dstar;

namespace {

const char USAGE[] = "usage: programs_bench [--output FOLDER] [--runs N] "
                     "[--replay-minutes N | --replay-seconds N] [--short-minutes N] [--long-minutes N] "
                     "[--clock-rate N] [--profile-seconds N]";

int refuse(const std::string& reason)
{
    std::fprintf(stderr, "programs_bench: %s\n", reason.c_str());
    return 1;
}

// A whole number from 1 to 100000; false for anything else.
bool parseCount(const std::string& text, unsigned& value)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || number < 1 || number > 100000)
        return false;
    value = unsigned(number);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchmarkSettings settings;
    settings.outputFolder = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return refuse(USAGE);
        const std::string value = argv[++i];
        bool valid = true;
        if (option == "--output")
            settings.outputFolder = value;
        else if (option == "--runs")
            valid = parseCount(value, settings.runs);
        else if (option == "--replay-minutes") {
            unsigned minutes = 0;
            valid = parseCount(value, minutes) && minutes <= 100000 / 60;
            settings.replaySeconds = minutes * 60;
        } else if (option == "--replay-seconds")
            valid = parseCount(value, settings.replaySeconds);
        else if (option == "--short-minutes")
            valid = parseCount(value, settings.shortMinutes);
        else if (option == "--long-minutes")
            valid = parseCount(value, settings.longMinutes);
        else if (option == "--clock-rate")
            valid = parseCount(value, settings.clockRate);
        else if (option == "--profile-seconds")
            valid = parseCount(value, settings.profileSeconds);
        else
            valid = false;
        if (!valid)
            return refuse(USAGE);
    }

    if (::mkdir(settings.outputFolder.c_str(), 0777) != 0 && errno != EEXIST)
        return refuse("cannot make the folder " + settings.outputFolder + ": " + std::strerror(errno));

    const BenchmarkTools tools = {SKERRIN_PATH, DAPLOW_PATH, FLOOR_SENDER_PATH, VALGRIND_PATH,
                                  FAKE_CLOCK_LIBRARY};
    GatewayReceiver receiver;
    if (!receiver.isBound())
        return refuse(receiver.bindError());

    ProgramBenchmarks benchmarks(tools, settings, receiver);
    if (!benchmarks.measureTextSender() || !benchmarks.measureStartUp() || !benchmarks.measureMemory() ||
        !benchmarks.measureFloorStreams() || !benchmarks.measureReplay() || !benchmarks.profileReplay())
        return refuse(benchmarks.failure());

    std::fputs(benchmarks.report().c_str(), stdout);
    return benchmarks.writeReport() ? 0 : refuse(benchmarks.failure());
}
