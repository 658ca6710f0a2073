/*
 * Builds and reads back the fixed-size head of a WAV file of 16-bit mono samples, as plain RIFF
 * or, for longer audio, as RF64 with 64-bit sizes. Both kinds share one layout, a JUNK chunk
 * holding the place of ds64, so the samples start at the same byte and one kind can replace the
 * other in place. readWavHeader accepts only this layout.
 */
#include "audio/wav_header.h"

#include <cstring>

namespace dstar {

namespace {

constexpr uint32_t SIZE_IN_DS64 = 0xFFFFFFFF; // an RF64 file's 32-bit sizes
constexpr uint32_t DS64_BYTES = 28;           // its three sizes and a table of none
constexpr size_t DS64_AT = 12;                // the ds64 or JUNK chunk
// Each chunk has 8 bytes of name and length before its content: the format chunk starts at 12 + 8
// + 28 = 48, the data chunk at 48 + 8 + 16 = 72, the samples at 80.
constexpr size_t FORMAT_AT = DS64_AT + 8 + DS64_BYTES;
constexpr size_t DATA_AT = FORMAT_AT + 8 + 16;
static_assert(DATA_AT + 8 == WAV_HEADER_BYTES, "the samples follow the data chunk's head");

// Little-endian, lowest byte first; bits of value beyond the given bytes are dropped, so the
// caller picks a field wide enough.
void put(WavHeader& header, size_t at, uint64_t value, size_t bytes)
{
    for (size_t n = 0; n < bytes; ++n)
        header[at + n] = uint8_t(value >> (8 * n));
}

uint64_t get(const WavHeader& header, size_t at, size_t bytes)
{
    uint64_t value = 0;
    for (size_t n = bytes; n-- > 0;)
        value = value << 8 | header[at + n];
    return value;
}

void putTag(WavHeader& header, size_t at, const char* tag)
{
    std::memcpy(&header[at], tag, 4);
}

bool hasTag(const WavHeader& header, size_t at, const char* tag)
{
    return std::memcmp(&header[at], tag, 4) == 0;
}

// The format chunk of 8 kHz 16-bit mono PCM.
void putFormat(WavHeader& header)
{
    putTag(header, FORMAT_AT, "fmt ");
    put(header, FORMAT_AT + 4, 16, 4);
    put(header, FORMAT_AT + 8, 1, 2); // PCM
    put(header, FORMAT_AT + 10, 1, 2);
    put(header, FORMAT_AT + 12, WAV_SAMPLE_RATE, 4);
    put(header, FORMAT_AT + 16, 2 * WAV_SAMPLE_RATE, 4);
    put(header, FORMAT_AT + 20, 2, 2);
    put(header, FORMAT_AT + 22, 16, 2);
}

} // namespace

WavHeader wavHeader(uint64_t count, uint64_t plainSamples)
{
    WavHeader header = {};
    const uint64_t dataBytes = 2 * count;
    // The RIFF size leaves out its own name and length, 8 bytes: 8000 samples give 16000 data
    // bytes and 16072 here.
    const uint64_t riffBytes = WAV_HEADER_BYTES - 8 + dataBytes;
    const bool plain = count <= plainSamples && count <= WAV_PLAIN_SAMPLES;
    putTag(header, 0, plain ? "RIFF" : "RF64");
    put(header, 4, plain ? riffBytes : SIZE_IN_DS64, 4);
    putTag(header, 8, "WAVE");
    putTag(header, DS64_AT, plain ? "JUNK" : "ds64");
    put(header, DS64_AT + 4, DS64_BYTES, 4);
    // A JUNK chunk keeps the zeros the header began with, as does the table count that ends ds64.
    if (!plain) {
        put(header, DS64_AT + 8, riffBytes, 8);
        put(header, DS64_AT + 16, dataBytes, 8);
        put(header, DS64_AT + 24, count, 8); // the sample frames, one sample each
    }
    putFormat(header);
    putTag(header, DATA_AT, "data");
    put(header, DATA_AT + 4, plain ? dataBytes : SIZE_IN_DS64, 4);
    return header;
}

// count is set only on success.
bool readWavHeader(const WavHeader& header, uint64_t& count)
{
    WavHeader format = {};
    // Compared with a freshly made format chunk, so that reader and writer cannot drift apart.
    putFormat(format);
    if (!hasTag(header, 8, "WAVE") || get(header, DS64_AT + 4, 4) != DS64_BYTES ||
        std::memcmp(&header[FORMAT_AT], &format[FORMAT_AT], DATA_AT - FORMAT_AT) != 0 ||
        !hasTag(header, DATA_AT, "data"))
        return false;
    uint64_t dataBytes = 0;
    uint64_t riffBytes = 0;
    if (hasTag(header, 0, "RIFF") && hasTag(header, DS64_AT, "JUNK")) {
        dataBytes = get(header, DATA_AT + 4, 4);
        riffBytes = get(header, 4, 4);
    } else if (hasTag(header, 0, "RF64") && hasTag(header, DS64_AT, "ds64") &&
               get(header, 4, 4) == SIZE_IN_DS64 && get(header, DATA_AT + 4, 4) == SIZE_IN_DS64) {
        dataBytes = get(header, DS64_AT + 16, 8);
        riffBytes = get(header, DS64_AT + 8, 8);
        if (get(header, DS64_AT + 24, 8) != dataBytes / 2 || get(header, DS64_AT + 32, 4) != 0)
            return false;
    } else {
        return false;
    }
    // The sizes must agree with each other: 16000 data bytes need a RIFF size of 16072, and give a
    // count of 8000.
    if (dataBytes % 2 != 0 || dataBytes / 2 > WAV_MOST_SAMPLES ||
        riffBytes != WAV_HEADER_BYTES - 8 + dataBytes)
        return false;
    count = dataBytes / 2;
    return true;
}

} // namespace dstar
