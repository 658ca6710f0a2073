#ifndef TESTING_WAV_CONTENTS_H
#define TESTING_WAV_CONTENTS_H

// What an audio file holds, read whole through libsndfile: for checking the WAV
// files that wav_writer makes.

#include <cstdint>
#include <string>
#include <vector>

namespace dstar {

struct WavContents {
    int format = 0; // libsndfile's: SF_FORMAT_WAV | SF_FORMAT_PCM_16 for a 16-bit WAV
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved when there are channels
};

// False with the library's reason when the bytes are not an audio file it reads.
bool readWav(const std::vector<uint8_t>& bytes, WavContents& contents, std::string& reason);

} // namespace dstar

#endif
