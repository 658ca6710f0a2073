#ifndef AUDIO_WAV_WRITER_H
#define AUDIO_WAV_WRITER_H

// Speech written as a WAV file of 8 kHz 16-bit mono samples (wav_header), a
// piece at a time: each piece is added at the file's end and its header then
// counts every sample so far, so that the file is whole between pieces and a
// writer holds no more than a piece, however long the file grows. A file stays
// a plain WAV up to 4 GiB and goes on as RF64 beyond.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/wav_header.h"

namespace dstar {

// Writes count samples to a WAV file. With make, the file is made anew, its
// header then the samples; otherwise they follow the samples it holds (a file
// this wrote, whose length its header gives). file is open for update ("w+b" to
// make, "r+b" to add) and stays open; it is flushed. A failed write leaves the
// header as it was, counting the samples before. plainSamples: the most samples
// of a plain WAV (wavHeader), lower only in tests. False with reason: the
// system's for a failed read or write, otherwise what is wrong with the file.
bool appendWav(std::FILE* file, bool make, const int16_t* samples, size_t count, std::string& reason,
               uint64_t plainSamples = WAV_PLAIN_SAMPLES);
// The same, with the file's bytes in memory.
bool appendWav(std::vector<uint8_t>& bytes, bool make, const int16_t* samples, size_t count,
               std::string& reason, uint64_t plainSamples = WAV_PLAIN_SAMPLES);

} // namespace dstar

#endif
