#ifndef AUDIO_WAV_HEADER_H
#define AUDIO_WAV_HEADER_H

// The 80 bytes before the samples of the WAV files that wav_writer makes, 8 kHz
// 16-bit mono PCM. A file whose sizes fit RIFF's 32-bit fields is a plain WAV,
// with a JUNK chunk where RF64's ds64 chunk goes; a longer one is RF64, its
// sizes in the ds64 chunk's 64-bit fields and its 32-bit ones 0xFFFFFFFF. So a
// file grows past 4 GiB by rewriting its header alone.

#include <array>
#include <cstddef>
#include <cstdint>

namespace dstar {

constexpr int WAV_SAMPLE_RATE = 8000;
constexpr size_t WAV_HEADER_BYTES = 80;
// The most samples of a plain WAV: its RIFF size, the file's length less 8,
// fits 32 bits (the file is then 4 GiB and 6 bytes long).
constexpr uint64_t WAV_PLAIN_SAMPLES = (0xFFFFFFFFull - (WAV_HEADER_BYTES - 8)) / 2;
// The most samples of any file: its length fits a signed 64-bit offset.
constexpr uint64_t WAV_MOST_SAMPLES = (uint64_t(INT64_MAX) - WAV_HEADER_BYTES) / 2;

using WavHeader = std::array<uint8_t, WAV_HEADER_BYTES>;

// The header of a file of count samples (at most WAV_MOST_SAMPLES): plain up to
// plainSamples of them (at most WAV_PLAIN_SAMPLES; lower only in tests), RF64
// beyond.
WavHeader wavHeader(uint64_t count, uint64_t plainSamples = WAV_PLAIN_SAMPLES);

// The samples that a header made by wavHeader counts; false for any other bytes
// (another layout, rate, sample size or channel count; sizes that disagree).
bool readWavHeader(const WavHeader& header, uint64_t& count);

} // namespace dstar

#endif
