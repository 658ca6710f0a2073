#ifndef FUZZ_SAY_SAY_SEEDS_H
#define FUZZ_SAY_SAY_SEEDS_H

// The seed inputs of the fuzzer of daplow -say's text: one per kind of word the
// normalisation reads (callsigns, times, frequencies, numbers, signs, units) and
// per refusal. The corpus folder in the repository holds exactly these
// (write_say_corpus makes it again).

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

struct SpokenTextSeed {
    std::string name; // a file name of the corpus folder
    Bytes input;
};

std::vector<SpokenTextSeed> spokenTextSeeds();

} // namespace dstar

#endif
