// The C library's rand() and srand() of the Windows programs: glibc's numbers
// (GlibcRandom) in the place of msvcrt's, so that flite's noise, and with it
// each English recording, is the Linux build's. msvcrt's RAND_MAX is 0x7fff, and
// flite compares rand() with RAND_MAX / 2: each number is glibc's top 15 bits,
// on the same side of that half as glibc's own. Every program that links the
// speech library takes this object (speech/CMakeLists.txt), so that the linker
// never takes msvcrt's.

#include <cstdlib>
#include <mutex>

#include "speech/glibc_random.h"

namespace {

constexpr long long GLIBC_RANGE = 2147483648LL; // glibc's RAND_MAX + 1
static_assert(GLIBC_RANGE % (RAND_MAX + 1LL) == 0, "RAND_MAX + 1 is a power of two up to glibc's");

std::mutex generatorLock;
dstar::GlibcRandom generator;

} // namespace

extern "C" int rand(void)
{
    std::lock_guard<std::mutex> hold(generatorLock);
    return int(generator.next() / (GLIBC_RANGE / (RAND_MAX + 1LL)));
}

extern "C" void srand(unsigned int seed)
{
    std::lock_guard<std::mutex> hold(generatorLock);
    generator = dstar::GlibcRandom(seed);
}
