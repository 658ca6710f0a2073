/*
 * Adds a piece of samples to a WAV held in an open stream or in a byte vector. Both forms of
 * appendWav go the same way: start an empty header or check the one there against the real length,
 * check that the new total can be counted, add the samples at the end, and write the whole header
 * again at the start. wavHeader and readWavHeader alone know the layout, and sampleBytes gives
 * both forms the same bytes.
 */
#include "audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "audio/file_offset.h"

namespace dstar {

namespace {

const char* const NOT_OURS = "not a WAV file of 8 kHz 16-bit mono samples";
const char* const OTHER_LENGTH = "its length is not that of the samples its header counts";
const char* const TOO_LONG = "more samples than a WAV file can count";

// The samples as the file holds them, little-endian.
std::vector<uint8_t> sampleBytes(const int16_t* samples, size_t count)
{
    std::vector<uint8_t> bytes(2 * count);
    for (size_t n = 0; n < count; ++n) {
        // The low byte goes first whatever the machine's own order: -2 is 0xFFFE and is stored as
        // FE FF.
        bytes[2 * n] = uint8_t(uint16_t(samples[n]));
        bytes[2 * n + 1] = uint8_t(uint16_t(samples[n]) >> 8);
    }
    return bytes;
}

// Returns false so that a caller can fill in reason and fail in one statement. A stream can report
// an error with errno still 0; EIO then stands in, as the text for 0 would speak of success.
bool systemFailure(std::string& reason)
{
    reason = std::strerror(errno != 0 ? errno : EIO);
    return false;
}

// True means that the stream took the bytes; they may still be in its buffer, so a full disk can
// show later, at a seek or flush.
bool written(std::FILE* file, const uint8_t* bytes, size_t length)
{
    return length == 0 || std::fwrite(bytes, 1, length, file) == length;
}

} // namespace

bool appendWav(std::FILE* file, bool make, const int16_t* samples, size_t count, std::string& reason,
               uint64_t plainSamples)
{
    // Clears what an earlier call left, so that systemFailure cannot report an unrelated error.
    errno = 0;
    uint64_t held = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return systemFailure(reason);
    if (make) {
        // An empty header holds the first 80 bytes, so the samples land at their final offset.
        const WavHeader empty = wavHeader(0, plainSamples);
        if (!written(file, empty.data(), empty.size()))
            return systemFailure(reason);
    } else {
        WavHeader header;
        if (std::fread(header.data(), 1, header.size(), file) != header.size()) {
            // A short read is either a system error or a file of under 80 bytes; ferror tells them
            // apart.
            if (std::ferror(file))
                return systemFailure(reason);
            reason = NOT_OURS;
            return false;
        }
        if (!readWavHeader(header, held)) {
            reason = NOT_OURS;
            return false;
        }
        // The samples go in where this leaves the stream. C also requires a positioning call
        // between reading and writing on an update stream.
        const int64_t end = seekFileEnd(file);
        if (end < 0)
            return systemFailure(reason);
        if (uint64_t(end) != WAV_HEADER_BYTES + 2 * held) {
            reason = OTHER_LENGTH;
            return false;
        }
    }
    // Subtracting avoids the wrap that held + count could have; it relies on held being no more
    // than WAV_MOST_SAMPLES.
    if (count > WAV_MOST_SAMPLES - held) {
        reason = TOO_LONG;
        return false;
    }
    // The samples first, then the header that counts them: a write that fails
    // leaves the header of the samples before it.
    const std::vector<uint8_t> bytes = sampleBytes(samples, count);
    if (!written(file, bytes.data(), bytes.size()) || std::fseek(file, 0, SEEK_SET) != 0)
        return systemFailure(reason);
    // The form is chosen afresh from the new total, so callers pass the same plainSamples for each
    // piece.
    const WavHeader header = wavHeader(held + count, plainSamples);
    if (!written(file, header.data(), header.size()) || std::fflush(file) != 0 || std::ferror(file))
        return systemFailure(reason);
    return true;
}

// When adding, each refusal comes before bytes is touched; with make, the old content is replaced
// first.
bool appendWav(std::vector<uint8_t>& bytes, bool make, const int16_t* samples, size_t count,
               std::string& reason, uint64_t plainSamples)
{
    uint64_t held = 0;
    if (make) {
        const WavHeader empty = wavHeader(0, plainSamples);
        bytes.assign(empty.begin(), empty.end());
    } else {
        WavHeader header;
        if (bytes.size() < header.size()) {
            reason = NOT_OURS;
            return false;
        }
        std::copy_n(bytes.begin(), header.size(), header.begin());
        if (!readWavHeader(header, held)) {
            reason = NOT_OURS;
            return false;
        }
        if (bytes.size() != WAV_HEADER_BYTES + 2 * held) {
            reason = OTHER_LENGTH;
            return false;
        }
    }
    if (count > WAV_MOST_SAMPLES - held) {
        reason = TOO_LONG;
        return false;
    }
    const std::vector<uint8_t> added = sampleBytes(samples, count);
    bytes.insert(bytes.end(), added.begin(), added.end());
    const WavHeader header = wavHeader(held + count, plainSamples);
    std::copy(header.begin(), header.end(), bytes.begin());
    return true;
}

} // namespace dstar
