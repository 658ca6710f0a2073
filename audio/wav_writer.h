#ifndef AUDIO_WAV_WRITER_H
#define AUDIO_WAV_WRITER_H

// Speech written as a WAV file of 8 kHz 16-bit mono samples, through libsndfile,
// a piece at a time: each piece is added at the file's end and its header then
// counts every sample so far, so that the file is whole between pieces and a
// writer holds no more than a piece, however long the file grows.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dstar {

constexpr int WAV_SAMPLE_RATE = 8000;

// Writes count samples to a WAV file. With make, the file is made anew, its
// header then the samples; otherwise they follow the samples it holds (a file
// this wrote). file is open for update ("w+b" to make, "r+b" to add) and stays
// open; it is flushed. False with reason: the system's for a failed read or
// write, otherwise the library's.
bool appendWav(std::FILE* file, bool make, const int16_t* samples, size_t count, std::string& reason);
// The same, with the file's bytes in memory.
bool appendWav(std::vector<uint8_t>& bytes, bool make, const int16_t* samples, size_t count,
               std::string& reason);

} // namespace dstar

#endif
