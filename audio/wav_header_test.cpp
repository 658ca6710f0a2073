/*
 * Checks the 80 bytes that wavHeader builds and what readWavHeader takes back, in memory alone.
 * One table gives sample counts on both sides of the 32-bit limit with the sizes expected for
 * them; the first test picks the fields out by byte offset through field and tag, then reads the
 * count back. The second lowers the limit so that small counts give RF64. The last hands
 * readWavHeader altered headers and expects a refusal that leaves the caller's count alone.
 */
#include "audio/wav_header.h"

#include <gtest/gtest.h>
#include <string>

namespace dstar {

namespace {

// Reads a little-endian number by going from its last byte down to its first, shifting what it has
// by 8 bits each time. The bytes 48 00 00 80 at offset 4 give 0x80000048. It holds at most 8
// bytes; at + bytes must stay within the header.
uint64_t field(const WavHeader& header, size_t at, size_t bytes)
{
    uint64_t value = 0;
    for (size_t n = bytes; n-- > 0;)
        value = value << 8 | header[at + n];
    return value;
}

std::string tag(const WavHeader& header, size_t at)
{
    return std::string(header.begin() + long(at), header.begin() + long(at) + 4);
}

// No RF64 row can have this value: the greatest ds64 size, 72 + 2 * WAV_MOST_SAMPLES, is still
// below 2^63.
constexpr uint64_t NOT_RF64 = ~uint64_t(0); // the ds64 fields of a plain file

struct Sizes {
    const char* name;
    uint64_t samples;
    const char* form; // "RIFF" or "RF64"
    uint64_t riff;    // the 32-bit RIFF size
    uint64_t data;    // the 32-bit data size
    uint64_t riff64;  // ds64's, for RF64
    uint64_t data64;  // ds64's
};

// The sizes at the real limit: a file of 4 GiB and 6 bytes is the longest
// plain one; one sample more and its RIFF size of 2^32 needs RF64.
const std::vector<Sizes> SIZES = {
    {"no samples", 0, "RIFF", 72, 0, NOT_RF64, NOT_RF64},
    {"a frame", 160, "RIFF", 392, 320, NOT_RF64, NOT_RF64},
    {"past 2 GiB, where a signed size would turn negative", 0x40000000, "RIFF", 0x80000048, 0x80000000,
     NOT_RF64, NOT_RF64},
    {"one short of the longest plain file", WAV_PLAIN_SAMPLES - 1, "RIFF", 0xFFFFFFFC, 0xFFFFFFB4, NOT_RF64,
     NOT_RF64},
    {"the longest plain file", WAV_PLAIN_SAMPLES, "RIFF", 0xFFFFFFFE, 0xFFFFFFB6, NOT_RF64, NOT_RF64},
    {"one sample past it", WAV_PLAIN_SAMPLES + 1, "RF64", 0xFFFFFFFF, 0xFFFFFFFF, 0x100000000, 0xFFFFFFB8},
    {"data of 4 GiB", 0x80000000, "RF64", 0xFFFFFFFF, 0xFFFFFFFF, 0x100000048, 0x100000000},
    {"77 hours", 77ull * 3600 * 8000, "RF64", 0xFFFFFFFF, 0xFFFFFFFF, 72 + 2 * 77ull * 3600 * 8000,
     2 * 77ull * 3600 * 8000},
    {"the most samples of any file", WAV_MOST_SAMPLES, "RF64", 0xFFFFFFFF, 0xFFFFFFFF,
     72 + 2 * WAV_MOST_SAMPLES, 2 * WAV_MOST_SAMPLES},
};

TEST(WavHeader, CountsEverySampleInThe32BitFieldsUpTo4GiBAndInRF64sBeyond)
{
    // (4294967295 - 72) / 2 is rounded down from 2147483611.5, so the longest plain file has a
    // RIFF size of 0xFFFFFFFE, not 0xFFFFFFFF, the value that marks RF64.
    EXPECT_EQ(WAV_PLAIN_SAMPLES, 2147483611u);
    for (const Sizes& row : SIZES) {
        const WavHeader header = wavHeader(row.samples);
        EXPECT_EQ(tag(header, 0), row.form) << row.name;
        EXPECT_EQ(field(header, 4, 4), row.riff) << row.name;
        EXPECT_EQ(tag(header, 8), "WAVE") << row.name;
        const bool plain = row.riff64 == NOT_RF64;
        EXPECT_EQ(tag(header, 12), plain ? "JUNK" : "ds64") << row.name;
        // The two kinds of chunk have the same length, 8 + 8 + 8 + 4 bytes, so "fmt " starts at 48
        // in both and the samples at 80. Without this, going from RIFF to RF64 would move the
        // samples.
        EXPECT_EQ(field(header, 16, 4), 28u) << row.name;
        if (plain) {
            EXPECT_EQ(std::vector<uint8_t>(header.begin() + 20, header.begin() + 48),
                      std::vector<uint8_t>(28, 0))
                << row.name;
        } else {
            EXPECT_EQ(field(header, 20, 8), row.riff64) << row.name;
            EXPECT_EQ(field(header, 28, 8), row.data64) << row.name;
            EXPECT_EQ(field(header, 36, 8), row.samples) << row.name;
            EXPECT_EQ(field(header, 44, 4), 0u) << row.name << ": a table of no chunks";
        }
        // 8 kHz 16-bit mono PCM.
        EXPECT_EQ(tag(header, 48), "fmt ") << row.name;
        EXPECT_EQ(field(header, 52, 4), 16u) << row.name;
        EXPECT_EQ(field(header, 56, 2), 1u) << row.name;
        EXPECT_EQ(field(header, 58, 2), 1u) << row.name;
        EXPECT_EQ(field(header, 60, 4), 8000u) << row.name;
        // Derived fields: 8000 samples of 2 bytes are 16000 bytes a second, and the next field is
        // the 2 bytes of one sample.
        EXPECT_EQ(field(header, 64, 4), 16000u) << row.name;
        EXPECT_EQ(field(header, 68, 2), 2u) << row.name;
        EXPECT_EQ(field(header, 70, 2), 16u) << row.name;
        EXPECT_EQ(tag(header, 72), "data") << row.name;
        EXPECT_EQ(field(header, 76, 4), row.data) << row.name;

        uint64_t count = 0;
        EXPECT_TRUE(readWavHeader(header, count)) << row.name;
        EXPECT_EQ(count, row.samples) << row.name;
    }
}

// The limit is inclusive: 100 samples with a limit of 100 are plain, 101 are not. A limit of 0
// still leaves the empty file plain.
TEST(WavHeader, ALowerLimitOfPlainFilesMakesRF64Sooner)
{
    EXPECT_EQ(tag(wavHeader(100, 100), 0), "RIFF");
    EXPECT_EQ(tag(wavHeader(101, 100), 0), "RF64");
    EXPECT_EQ(tag(wavHeader(0, 0), 0), "RIFF");
    EXPECT_EQ(tag(wavHeader(1, 0), 0), "RF64");
    // Never higher than the fields hold.
    EXPECT_EQ(tag(wavHeader(WAV_PLAIN_SAMPLES + 1, UINT64_MAX), 0), "RF64");
    uint64_t count = 0;
    // readWavHeader is given no limit, so it must take an RF64 header whose sizes would have
    // fitted 32 bits.
    EXPECT_TRUE(readWavHeader(wavHeader(101, 100), count));
    EXPECT_EQ(count, 101u);
}

TEST(WavHeader, ReadsNoOtherBytesThanItsOwnHeaders)
{
    const auto changed = [](uint64_t samples, size_t at, uint8_t value) {
        WavHeader header = wavHeader(samples);
        header[at] = value;
        return header;
    };
    // Takes the header by value and returns the changed copy, so that calls can be nested to
    // change several fields of one header.
    const auto withField = [](WavHeader header, size_t at, uint64_t value, size_t bytes) {
        for (size_t n = 0; n < bytes; ++n)
            header[at + n] = uint8_t(value >> (8 * n));
        return header;
    };
    // Any count above WAV_PLAIN_SAMPLES makes wavHeader give RF64, which the cases with 64-bit
    // fields start from.
    const uint64_t big = WAV_PLAIN_SAMPLES + 10;
    struct Case {
        const char* name;
        WavHeader header;
    };
    // Ten samples give a RIFF size of 92 and a data size of 20, which the plain cases upset.
    // Writing 0x3E at 61 turns the rate 0x1F40 into 0x3E40, 15936 Hz. In the last case the data
    // size is 2^64 - 2, the count 2^63 - 1 and the RIFF size 70: 72 + (2^64 - 2) wraps to 70, so
    // the sums agree and the length itself has to be refused.
    const std::vector<Case> cases = {
        {"zeros", WavHeader{}},
        {"not RIFF", changed(10, 0, 'X')},
        {"not WAVE", changed(10, 8, 'X')},
        {"no JUNK chunk", changed(10, 12, 'X')},
        {"a JUNK chunk of another length", changed(10, 16, 30)},
        {"another rate", changed(10, 61, 0x3E)},
        {"two channels", changed(10, 58, 2)},
        {"8-bit samples", changed(10, 70, 8)},
        {"floating point", changed(10, 56, 3)},
        {"no data chunk", changed(10, 72, 'X')},
        {"a RIFF size other than the data's", changed(10, 4, 0)},
        {"an odd data size", withField(wavHeader(10), 76, 21, 4)},
        {"an RF64 size in a plain file", withField(wavHeader(10), 4, 0xFFFFFFFF, 4)},
        {"RF64 with a JUNK chunk", changed(big, 12, 'J')},
        {"RF64 with a 32-bit RIFF size", withField(wavHeader(big), 4, 100, 4)},
        {"RF64 with a 32-bit data size", withField(wavHeader(big), 76, 100, 4)},
        {"RF64 whose sizes disagree", withField(wavHeader(big), 20, 100, 8)},
        {"RF64 with another sample count", withField(wavHeader(big), 36, big + 1, 8)},
        {"RF64 with a table", withField(wavHeader(big), 44, 1, 4)},
        // Sizes that wrap round 64 bits to agree.
        {"RF64 longer than any file",
         withField(withField(withField(wavHeader(big), 28, UINT64_MAX - 1, 8), 20, 70, 8), 36, UINT64_MAX / 2,
                   8)},
    };
    for (const Case& row : cases) {
        // A value that no case holds, to show that a refusal does not write to count.
        uint64_t count = 12345;
        EXPECT_FALSE(readWavHeader(row.header, count)) << row.name;
        EXPECT_EQ(count, 12345u) << row.name;
    }
}

} // namespace

} // namespace dstar
