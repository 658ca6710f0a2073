#include "speech/glibc_random.h"

namespace dstar {

namespace {

constexpr int LONG_TAP = 31;
constexpr int SHORT_TAP = 3;
constexpr int DISCARDED = 310; // the numbers that glibc's seeding draws and drops

} // namespace

GlibcRandom::GlibcRandom(uint32_t seed)
{
    // 16807 times the last word, modulo 2^31 - 1 (Schrage's method, in glibc's
    // 32-bit signed words), for the first 31; then the feedback begins.
    int32_t word = int32_t(seed == 0 ? 1 : seed);
    words[0] = uint32_t(word);
    for (int i = 1; i < LONG_TAP; ++i) {
        const int32_t high = word / 127773;
        const int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0)
            word += 2147483647;
        words[i] = uint32_t(word);
    }
    for (int i = LONG_TAP; i < WORDS; ++i)
        words[i] = words[i - LONG_TAP];
    for (int i = 0; i < DISCARDED; ++i)
        next();
}

int GlibcRandom::next()
{
    const int index = (newest + 1) % WORDS;
    words[index] = words[(index + WORDS - LONG_TAP) % WORDS] + words[(index + WORDS - SHORT_TAP) % WORDS];
    newest = index;
    return int(words[index] >> 1);
}

} // namespace dstar
