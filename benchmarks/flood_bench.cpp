// flood_bench: how many datagrams a second dsvtdump keeps up with before the
// kernel drops any, under a flood of every kind at rising rates; writes flood.md.
//
//   flood_bench [--output FOLDER] [--quick]

#include <cstdio>
#include <string>

#include "benchmarks/flood_benchmark.h"
#include "testing/build_paths.h"

using namespace dstar;

int main(int argc, char** argv)
{
    FloodBenchmark::Settings settings;
    settings.dsvtdump = DSVTDUMP_PATH;
    settings.outputFolder = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quick") {
            settings.seconds = 1;
            settings.rates = {10000, 100000};
            settings.refinements = 0;
        } else if (option == "--output" && i + 1 < argc) {
            settings.outputFolder = argv[++i];
        } else {
            std::fputs("usage: flood_bench [--output FOLDER] [--quick]\n", stderr);
            return 1;
        }
    }
    FloodBenchmark benchmark(settings);
    if (!benchmark.run() || !benchmark.writeReport()) {
        std::fprintf(stderr, "flood_bench: %s\n", benchmark.failure().c_str());
        return 1;
    }
    std::fputs(benchmark.report().c_str(), stdout);
    return 0;
}
