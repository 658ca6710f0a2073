#ifndef SPEECH_GLIBC_RANDOM_H
#define SPEECH_GLIBC_RANDOM_H

// The numbers that glibc's rand() gives after srand(seed): its additive feedback
// generator of 31 words, seeded as glibc seeds it. flite draws the noise of its
// voices from rand() and never seeds it, so a C library whose rand() is another
// (Windows') would speak English with other samples than the Linux build.

#include <cstdint>

namespace dstar {

class GlibcRandom {
public:
    // As srand(seed); a seed of 0 is taken as 1, as glibc takes it.
    explicit GlibcRandom(uint32_t seed = 1);
    // The next number, from 0 to 2147483647, as rand() gives it.
    int next();

private:
    static constexpr int WORDS = 34; // the 31 of the feedback, and the 3 of its shorter tap
    uint32_t words[WORDS];
    int newest = WORDS - 1;
};

} // namespace dstar

#endif
