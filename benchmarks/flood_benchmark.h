#ifndef BENCHMARKS_FLOOD_BENCHMARK_H
#define BENCHMARKS_FLOOD_BENCHMARK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dstar {

// How many datagrams a second dsvtdump keeps up with before the kernel drops
// any: dsvtdump runs as it did when a hostile neighbour flooded it (-j -w), on a
// port of its own, while a DatagramFlood of every kind comes at rising rates;
// each run's line at exit says what it received and what the kernel dropped.
// Writes flood.md into the output folder.
class FloodBenchmark {
public:
    struct Settings {
        std::string dsvtdump;
        std::string outputFolder;
        unsigned seconds = 5; // of each flood
        std::vector<unsigned> rates = {10000, 30000, 100000, 200000, 400000, 800000};
        unsigned refinements = 3; // halvings between the last kept and the first lost
    };

    explicit FloodBenchmark(const Settings& settings);

    bool run();
    std::string report() const;
    bool writeReport();
    const std::string& failure() const { return reason; }

private:
    struct Trial {
        unsigned asked = 0;       // datagrams a second
        double sentPerSecond = 0; // what the flood's threads managed
        size_t sent = 0;
        unsigned long received = 0; // by dsvtdump
        unsigned long dropped = 0;  // by the kernel, its queue full
        int64_t processorNs = 0;    // of dsvtdump, user and system
        long peakKiB = 0;
        bool keptUp() const { return dropped == 0 && received >= sent; }
    };
    bool trial(unsigned rate, Trial& result);

    Settings settings;
    std::vector<Trial> trials;
    long receiveQueueLimit; // net.core.rmem_max
    std::string reason;
};

} // namespace dstar

#endif
