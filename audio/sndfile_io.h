#ifndef AUDIO_SNDFILE_IO_H
#define AUDIO_SNDFILE_IO_H

// The bytes libsndfile reads and writes, through its virtual I/O: an open file
// or a vector in memory. The first system error of a read or write is kept,
// so that a failure is said in the system's words rather than the library's.

#include <cstdint>
#include <cstdio>
#include <sndfile.h>
#include <vector>

namespace dstar {

struct SndfileBytes {
    std::FILE* file = nullptr;             // or
    std::vector<uint8_t>* bytes = nullptr; // in memory
    sf_count_t position = 0;               // in memory
    int failure = 0;                       // errno of the first failed read or write; 0 for none
};

// The callbacks of sf_open_virtual for SndfileBytes as its user data.
SF_VIRTUAL_IO* sndfileIo();

} // namespace dstar

#endif
