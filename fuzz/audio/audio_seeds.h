#ifndef FUZZ_AUDIO_AUDIO_SEEDS_H
#define FUZZ_AUDIO_AUDIO_SEEDS_H

// The seed inputs of the audio fuzzer, written by libsndfile: a short sound in
// each container and kind of sample it writes and daplow reads, at rates that
// need resampling and one that does not, and files cut short, failing to be read
// and holding samples beyond full scale. The corpus folder in the repository
// holds exactly these (write_audio_corpus makes it again).

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

struct AudioSeed {
    std::string name; // a file name of the corpus folder
    Bytes input;
    // Whether every machine writes these bytes: a lossy encoder (Vorbis, Opus,
    // MP3) computes in floating point, whose last bits differ by arch.
    bool exact;
};

std::vector<AudioSeed> audioSeeds();

} // namespace dstar

#endif
