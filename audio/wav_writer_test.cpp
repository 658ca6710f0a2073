#include "audio/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "testing/scratch_folder.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

// Samples that tell every position apart, to full scale both ways.
std::vector<int16_t> samplesFrom(size_t first, size_t count)
{
    std::vector<int16_t> samples;
    for (size_t n = first; n < first + count; ++n)
        samples.push_back(int16_t(n % 7 == 0 ? (n % 2 ? 32767 : -32768) : int(n * 37 % 65536) - 32768));
    return samples;
}

struct Pieces {
    const char* name;
    std::vector<size_t> counts; // the first makes the file
};

const std::vector<Pieces> PIECES = {
    {"no samples", {0}},
    {"one frame", {160}},
    {"one piece then more", {4000, 4000, 1}},
    {"made empty, then pieces", {0, 160, 0, 320}},
};

// What is read back: an 8 kHz 16-bit mono WAV of exactly the samples.
void expectWav(const std::vector<uint8_t>& bytes, const std::vector<int16_t>& samples,
               const std::string& name)
{
    WavContents contents;
    std::string reason;
    ASSERT_TRUE(readWav(bytes, contents, reason)) << name << ": " << reason;
    EXPECT_EQ(contents.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    EXPECT_EQ(contents.sampleRate, 8000) << name;
    EXPECT_EQ(contents.channels, 1) << name;
    EXPECT_EQ(contents.samples, samples) << name;
    // The header and the samples alone: RIFF's and the data chunk's sizes count them.
    ASSERT_GE(bytes.size(), 44u) << name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << name;
    const uint32_t riff = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    EXPECT_EQ(riff, bytes.size() - 8) << name;
    EXPECT_EQ(bytes.size(), 44 + 2 * samples.size()) << name;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    const std::string content = readFile(path);
    return std::vector<uint8_t>(content.begin(), content.end());
}

TEST(WavWriter, PiecesInMemoryMakeOneWholeFileAfterEach)
{
    for (const Pieces& row : PIECES) {
        std::vector<uint8_t> bytes;
        std::vector<int16_t> all;
        for (size_t piece = 0; piece < row.counts.size(); ++piece) {
            const std::vector<int16_t> samples = samplesFrom(all.size(), row.counts[piece]);
            std::string reason;
            ASSERT_TRUE(appendWav(bytes, piece == 0, samples.data(), samples.size(), reason))
                << row.name << ", piece " << piece << ": " << reason;
            all.insert(all.end(), samples.begin(), samples.end());
            expectWav(bytes, all, std::string(row.name) + ", after piece " + std::to_string(piece));
        }
    }
}

TEST(WavWriter, PiecesInAFileMakeTheSameBytesAsInMemory)
{
    const ScratchFolder folder;
    for (const Pieces& row : PIECES) {
        const std::string path = folder.path + "/voice.wav";
        std::vector<uint8_t> memory;
        size_t written = 0;
        for (size_t piece = 0; piece < row.counts.size(); ++piece) {
            const std::vector<int16_t> samples = samplesFrom(written, row.counts[piece]);
            written += samples.size();
            std::string reason;
            ASSERT_TRUE(appendWav(memory, piece == 0, samples.data(), samples.size(), reason)) << row.name;
            // Opened for each piece, as a writer that holds no descriptor opens it.
            std::FILE* file = std::fopen(path.c_str(), piece == 0 ? "w+b" : "r+b");
            ASSERT_NE(file, nullptr) << row.name;
            EXPECT_TRUE(appendWav(file, piece == 0, samples.data(), samples.size(), reason))
                << row.name << ", piece " << piece << ": " << reason;
            EXPECT_EQ(std::fclose(file), 0) << row.name;
            EXPECT_EQ(fileBytes(path), memory) << row.name << ", after piece " << piece;
        }
    }
}

TEST(WavWriter, MakingAFileReplacesWhatItHeld)
{
    std::vector<uint8_t> bytes(1000, 0xAA);
    const std::vector<int16_t> samples = samplesFrom(0, 10);
    std::string reason;
    ASSERT_TRUE(appendWav(bytes, true, samples.data(), samples.size(), reason)) << reason;
    expectWav(bytes, samples, "made over 1000 bytes");
}

TEST(WavWriter, RefusesToAddToWhatIsNotItsOwnKindOfWavAndLeavesItAsItWas)
{
    // A WAV of another rate, and of two channels, as the library makes them.
    const auto otherWav = [](int rate, int channels) {
        std::vector<uint8_t> bytes;
        std::string reason;
        const std::vector<int16_t> samples = samplesFrom(0, 320);
        EXPECT_TRUE(appendWav(bytes, true, samples.data(), samples.size(), reason));
        // The rate and channel fields of the canonical 44-byte header.
        const uint32_t byteRate = uint32_t(rate * channels * 2);
        for (int i = 0; i < 4; ++i) {
            bytes[24 + i] = uint8_t(uint32_t(rate) >> (8 * i));
            bytes[28 + i] = uint8_t(byteRate >> (8 * i));
        }
        bytes[22] = uint8_t(channels);
        bytes[32] = uint8_t(2 * channels);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason; // empty: the library's own words
    };
    const std::vector<Case> cases = {
        {"nothing", {}, ""},
        {"text", std::vector<uint8_t>(100, 'x'), ""},
        {"a WAV of 16 kHz", otherWav(16000, 1), "not a WAV file of 8 kHz 16-bit mono samples"},
        {"a WAV of two channels", otherWav(8000, 2), "not a WAV file of 8 kHz 16-bit mono samples"},
    };
    for (const Case& row : cases) {
        std::vector<uint8_t> bytes = row.bytes;
        const std::vector<int16_t> samples = samplesFrom(0, 160);
        std::string reason;
        EXPECT_FALSE(appendWav(bytes, false, samples.data(), samples.size(), reason)) << row.name;
        if (row.reason.empty())
            EXPECT_FALSE(reason.empty()) << row.name;
        else
            EXPECT_EQ(reason, row.reason) << row.name;
        EXPECT_EQ(bytes, row.bytes) << row.name;
    }
}

TEST(WavWriter, AFailedWriteIsSaidInTheSystemsWords)
{
    const ScratchFolder folder;
    const std::vector<int16_t> samples = samplesFrom(0, 8000);
    std::string reason;
    // Open for reading only: every write fails.
    const std::string path = folder.write("read-only.wav", std::string());
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(appendWav(readOnly, true, samples.data(), samples.size(), reason));
    std::fclose(readOnly);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(readFile(path), "");

    // A device that is always full takes the writes into the stream's buffer,
    // and fails them as they go out: at a seek, at the flush at the end, or at
    // once for more than the buffer holds. Windows has none.
    for (const size_t count : {size_t(1), size_t(10), samples.size()}) {
        std::FILE* full = std::fopen("/dev/full", "w+b");
        if (full == nullptr)
            GTEST_SKIP() << "no /dev/full here";
        reason.clear();
        EXPECT_FALSE(appendWav(full, true, samples.data(), count, reason)) << count;
        std::fclose(full);
        EXPECT_EQ(reason, std::strerror(ENOSPC)) << count;
    }
}

} // namespace

} // namespace dstar
