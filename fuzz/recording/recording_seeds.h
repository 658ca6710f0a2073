#ifndef FUZZ_RECORDING_RECORDING_SEEDS_H
#define FUZZ_RECORDING_RECORDING_SEEDS_H

// The seed inputs of the recording fuzzer, written by the tests' recording builder:
// one per kind of file the reader and the sequence tell apart. The corpus folder in
// the repository holds exactly these (write_recording_corpus makes it again).

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

struct RecordingSeed {
    std::string name; // a file name of the corpus folder
    Bytes input;
};

std::vector<RecordingSeed> recordingSeeds();

} // namespace dstar

#endif
