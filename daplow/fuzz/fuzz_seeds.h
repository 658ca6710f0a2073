#ifndef DAPLOW_FUZZ_FUZZ_SEEDS_H
#define DAPLOW_FUZZ_FUZZ_SEEDS_H

// The seed inputs of the recording fuzzer, written by the tests' recording builder:
// one per kind of file the reader and the sequence tell apart. The corpus folder in
// the repository holds exactly these (write_fuzz_corpus makes it again).

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

struct FuzzSeed {
    std::string name; // a file name of the corpus folder
    Bytes input;
};

std::vector<FuzzSeed> fuzzSeeds();

} // namespace dstar

#endif
