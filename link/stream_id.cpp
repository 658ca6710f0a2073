#include "link/stream_id.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace dstar {

namespace {

// One round of splitmix64: spreads every input bit over the whole result.
uint64_t mix(uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

unsigned streamIdSeed()
{
    uint64_t entropy = 0;
    try {
        std::random_device device;
        entropy = (uint64_t(device()) << 32) ^ device();
    } catch (...) {
        // No system entropy source: the clock and the process number still differ
        // between runs and between processes.
    }
    const uint64_t now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const uint64_t seed = mix(entropy ^ mix(now ^ (uint64_t(::getpid()) << 40)));
    return static_cast<unsigned>(seed ^ (seed >> 32));
}

uint16_t drawStreamId()
{
    static bool seeded = false;
    if (!seeded) {
        std::srand(streamIdSeed());
        seeded = true;
    }
    return static_cast<uint16_t>(static_cast<unsigned>(std::rand()) % 65535u + 1u);
}

} // namespace dstar
