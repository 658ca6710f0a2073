#ifndef FUZZ_DATAGRAM_DATAGRAM_SEEDS_H
#define FUZZ_DATAGRAM_DATAGRAM_SEEDS_H

// The seed inputs of the datagram fuzzer, made from the tests' stream builders
// and the slow-data encoder: real streams, junk, cut packets, streams mixed
// together, streams without an end, more streams than the table holds. The
// corpus folder in the repository holds exactly these (write_datagram_corpus
// makes it again).

#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

struct DatagramSeed {
    std::string name; // a file name of the corpus folder
    Bytes input;
};

std::vector<DatagramSeed> datagramSeeds();

} // namespace dstar

#endif
