/*
 * Tests both forms of appendWav by growing WAVs a piece at a time. Files in memory are read back
 * after each piece through readWav and by raw offsets, and then serve as the reference for the
 * same pieces written to disk. A mostly empty file takes the writer across the real 4 GiB limit,
 * while a lowered limit covers the same step with small data. The remaining tests cover replacing
 * old content, refusing foreign or damaged input without changing it, and reporting failed writes.
 */
#include "audio/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "testing/scratch_folder.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

// Samples that tell every position apart, to full scale both ways.
std::vector<int16_t> samplesFrom(size_t first, size_t count)
{
    // A value depends on its position in the whole file, not in the piece, so a piece written
    // twice or in the wrong place shows. Position 0 gives -32768 and 7 gives 32767; between them
    // the values climb by 37, from -32731 at position 1.
    std::vector<int16_t> samples;
    for (size_t n = first; n < first + count; ++n)
        samples.push_back(int16_t(n % 7 == 0 ? (n % 2 ? 32767 : -32768) : int(n * 37 % 65536) - 32768));
    return samples;
}

// A count of 0 is a valid piece: as the first it makes a file of a header alone, and later it must
// leave the bytes as they were.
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

// Pieces across a lowered limit of plain files: the same file goes on as RF64.
const std::vector<Pieces> PAST_THE_LIMIT = {
    {"one piece to the limit, then one sample", {4000, 1, 4000}},
    {"made empty, then past it at once", {0, 8001}},
    {"past it from the first piece", {4001, 0, 160}},
};
// Tied to the counts above: 4000 samples are still plain and the one after them makes the file
// RF64. Changing this value means changing those rows.
constexpr uint64_t LOWERED_LIMIT = 4000;

// Little-endian, from the highest byte down: 40 01 00 00 gives 320, the data size of a 160-sample
// frame. The caller makes sure that the bytes are there.
uint64_t little(const std::vector<uint8_t>& bytes, size_t at, size_t length)
{
    uint64_t value = 0;
    for (size_t n = length; n-- > 0;)
        value = value << 8 | bytes[at + n];
    return value;
}

// What is read back: an 8 kHz 16-bit mono WAV of exactly the samples, plain
// up to plainSamples of them, RF64 beyond.
void expectWav(const std::vector<uint8_t>& bytes, const std::vector<int16_t>& samples,
               const std::string& name, uint64_t plainSamples = WAV_PLAIN_SAMPLES)
{
    // The same inclusive rule as wavHeader's: a file of exactly plainSamples samples is still
    // plain.
    const bool plain = samples.size() <= plainSamples;
    WavContents contents;
    std::string reason;
    // A fatal failure here leaves this helper alone; the calling test goes on with its next piece.
    ASSERT_TRUE(readWav(bytes, contents, reason)) << name << ": " << reason;
    EXPECT_EQ(contents.format, (plain ? SF_FORMAT_WAV : SF_FORMAT_RF64) | SF_FORMAT_PCM_16) << name;
    EXPECT_EQ(contents.sampleRate, 8000) << name;
    EXPECT_EQ(contents.channels, 1) << name;
    EXPECT_EQ(contents.samples, samples) << name;
    // The header and the samples alone: RIFF's (or ds64's) and the data
    // chunk's sizes count them.
    ASSERT_EQ(bytes.size(), 80 + 2 * samples.size()) << name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), plain ? "RIFF" : "RF64") << name;
    // The size leaves out the first 8 bytes of the file: a file of 160 samples has 400 bytes and
    // says 392. It is a 4-byte field at 4, or for RF64 an 8-byte one at 20.
    EXPECT_EQ(little(bytes, plain ? 4 : 20, plain ? 4 : 8), bytes.size() - 8) << name;
    EXPECT_EQ(little(bytes, plain ? 76 : 28, plain ? 4 : 8), 2 * samples.size()) << name;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    const std::string content = readFile(path);
    return std::vector<uint8_t>(content.begin(), content.end());
}

TEST(WavWriter, PiecesInMemoryMakeOneWholeFileAfterEach)
{
    for (const uint64_t limit : {WAV_PLAIN_SAMPLES, LOWERED_LIMIT}) {
        // The limit picks the table: PIECES runs under the real limit and stays plain throughout,
        // PAST_THE_LIMIT runs under the lowered one and ends as RF64 in each row.
        for (const Pieces& row : limit == LOWERED_LIMIT ? PAST_THE_LIMIT : PIECES) {
            std::vector<uint8_t> bytes;
            std::vector<int16_t> all;
            for (size_t piece = 0; piece < row.counts.size(); ++piece) {
                // Starting at all.size() makes the pieces one continuous run, so the whole can be
                // compared with all.
                const std::vector<int16_t> samples = samplesFrom(all.size(), row.counts[piece]);
                std::string reason;
                // Fatal, since each later piece builds on the bytes that this one leaves.
                ASSERT_TRUE(appendWav(bytes, piece == 0, samples.data(), samples.size(), reason, limit))
                    << row.name << ", piece " << piece << ": " << reason;
                all.insert(all.end(), samples.begin(), samples.end());
                expectWav(bytes, all, std::string(row.name) + ", after piece " + std::to_string(piece),
                          limit);
            }
        }
    }
}

TEST(WavWriter, PiecesInAFileMakeTheSameBytesAsInMemory)
{
    const ScratchFolder folder;
    for (const uint64_t limit : {WAV_PLAIN_SAMPLES, LOWERED_LIMIT}) {
        for (const Pieces& row : limit == LOWERED_LIMIT ? PAST_THE_LIMIT : PIECES) {
            // The rows share one path, so the "w+b" of a row's first piece also has to clear away
            // the longer file that an earlier row may have left.
            const std::string path = folder.path + "/voice.wav";
            std::vector<uint8_t> memory;
            size_t written = 0;
            for (size_t piece = 0; piece < row.counts.size(); ++piece) {
                const std::vector<int16_t> samples = samplesFrom(written, row.counts[piece]);
                written += samples.size();
                std::string reason;
                ASSERT_TRUE(appendWav(memory, piece == 0, samples.data(), samples.size(), reason, limit))
                    << row.name;
                // Opened for each piece, as a writer that holds no descriptor opens it.
                std::FILE* file = std::fopen(path.c_str(), piece == 0 ? "w+b" : "r+b");
                ASSERT_NE(file, nullptr) << row.name;
                // Not fatal, so that the file is still closed below before the test goes on.
                EXPECT_TRUE(appendWav(file, piece == 0, samples.data(), samples.size(), reason, limit))
                    << row.name << ", piece " << piece << ": " << reason;
                EXPECT_EQ(std::fclose(file), 0) << row.name;
                // Read after fclose, when the stream has nothing left in its buffer. The
                // comparison covers header and samples at once, and the test before this one
                // checks the bytes in memory on their own.
                EXPECT_EQ(fileBytes(path), memory) << row.name << ", after piece " << piece;
            }
        }
    }
}

// The real limit, in a file of more than 4 GiB that is mostly a hole: offsets
// past 32 bits, and the step from the longest plain file to RF64.
TEST(WavWriter, AFileGrowsPast4GiBAsRF64WithItsSamplesAtTheirOffsets)
{
    const ScratchFolder folder;
    const std::string path = folder.path + "/long.wav";
    // Ten samples short of the limit, the file has 80 + 2 * 2147483601 = 4294967282 bytes, 14 less
    // than 4 GiB.
    const uint64_t before = WAV_PLAIN_SAMPLES - 10;
    const WavHeader header = wavHeader(before);
    folder.write("long.wav", std::string(header.begin(), header.end()));
    std::error_code failure;
    // Lengthening a file fills it with zeros, so it becomes a valid WAV of silence whose length
    // matches the header written above. Without the right length appendWav would refuse it.
    std::filesystem::resize_file(path, WAV_HEADER_BYTES + 2 * before, failure);
    if (failure)
        GTEST_SKIP() << "no file of 4 GiB here: " << failure.message();
    struct Step {
        const char* name;
        size_t count;
        const char* form;
    };
    // The first step fills the file to exactly WAV_PLAIN_SAMPLES, the second crosses over, and the
    // third has to read back an RF64 header before it can add.
    const std::vector<Step> steps = {
        {"up to the longest plain file", 10, "RIFF"},
        {"one piece past it", 4001, "RF64"},
        {"and on", 160, "RF64"},
    };
    uint64_t held = before;
    for (const Step& step : steps) {
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        if (file == nullptr && errno == EOVERFLOW)
            GTEST_SKIP() << "this system's files stop at 2 GiB (32-bit offsets)";
        ASSERT_NE(file, nullptr) << step.name << ": " << std::strerror(errno);
        // Numbered from held, so the three pieces differ from one another and a step cannot pass
        // on the samples of the one before.
        const std::vector<int16_t> samples = samplesFrom(size_t(held), step.count);
        std::string reason;
        EXPECT_TRUE(appendWav(file, false, samples.data(), samples.size(), reason))
            << step.name << ": " << reason;
        std::fclose(file);
        held += step.count;
        EXPECT_EQ(std::filesystem::file_size(path), 80 + 2 * held) << step.name;
        // The header counts them, and the samples are at the end, not over those before.
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> head(80);
        in.read(reinterpret_cast<char*>(head.data()), 80);
        std::vector<uint8_t> start(4096);
        in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
        // The second step writes at offset 4294967302. Cut to 32 bits that would be 6, and its
        // 8002 bytes would run over the header and these zeros.
        EXPECT_EQ(start, std::vector<uint8_t>(start.size(), 0)) << step.name << ": the hole was written";
        std::vector<uint8_t> tail(2 * samples.size());
        // The offset where this step's piece begins: the header, then the samples held before it.
        in.seekg(std::streamoff(80 + 2 * (held - step.count)));
        in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
        // A short read above sets the stream's fail bit, which stays set, so this one check covers
        // the three reads and the seek.
        ASSERT_TRUE(in.good()) << step.name;
        // The bytes are worked out here again rather than taken from the writer, so that a wrong
        // byte order there would show.
        std::vector<uint8_t> expected;
        for (const int16_t sample : samples) {
            expected.push_back(uint8_t(uint16_t(sample)));
            expected.push_back(uint8_t(uint16_t(sample) >> 8));
        }
        EXPECT_EQ(tail, expected) << step.name;
        WavHeader read;
        std::copy(head.begin(), head.end(), read.begin());
        uint64_t count = 0;
        EXPECT_TRUE(readWavHeader(read, count)) << step.name;
        EXPECT_EQ(count, held) << step.name;
        EXPECT_EQ(std::string(head.begin(), head.begin() + 4), step.form) << step.name;
    }
}

TEST(WavWriter, MakingAFileReplacesWhatItHeld)
{
    // The old 1000 bytes are longer than the new file of 80 + 20, so anything left over from them
    // would show as a wrong length.
    std::vector<uint8_t> bytes(1000, 0xAA);
    const std::vector<int16_t> samples = samplesFrom(0, 10);
    std::string reason;
    ASSERT_TRUE(appendWav(bytes, true, samples.data(), samples.size(), reason)) << reason;
    expectWav(bytes, samples, "made over 1000 bytes");
}

TEST(WavWriter, RefusesToAddToWhatIsNotItsOwnKindOfWavAndLeavesItAsItWas)
{
    const std::vector<int16_t> some = samplesFrom(0, 320);
    const auto made = [&some]() {
        std::vector<uint8_t> bytes;
        std::string reason;
        EXPECT_TRUE(appendWav(bytes, true, some.data(), some.size(), reason));
        return bytes;
    };
    // A WAV of another rate, and of two channels: the fields of the format chunk.
    const auto otherWav = [&made](uint32_t rate, uint16_t channels) {
        std::vector<uint8_t> bytes = made();
        // The fields that follow from rate and channels are changed with them, so each header
        // agrees with itself: 16 kHz mono and 8 kHz stereo both have 32000 bytes a second, with 2
        // and 4 bytes a frame. The refusal then has to come from the rate or the channel count.
        const uint32_t byteRate = rate * channels * 2;
        for (int i = 0; i < 4; ++i) {
            bytes[60 + i] = uint8_t(rate >> (8 * i));
            bytes[64 + i] = uint8_t(byteRate >> (8 * i));
        }
        bytes[58] = uint8_t(channels);
        bytes[68] = uint8_t(2 * channels);
        return bytes;
    };
    const std::vector<uint8_t> whole = made();
    // One byte less than a header, the longest input that must be refused for being too short to
    // hold one.
    const std::vector<uint8_t> cutHeader(whole.begin(), whole.begin() + 79);
    // The whole file has 80 + 640 = 720 bytes. This one has 719 and the longer one 722, a full
    // sample more, and in both the header is intact, so the length check has to catch them.
    std::vector<uint8_t> cut = whole;
    cut.pop_back();
    std::vector<uint8_t> longer = made();
    longer.push_back(0);
    longer.push_back(0);
    // Spelled out again because the writer's constants are private to its source file; a change of
    // wording has to be made in both places.
    const std::string notOurs = "not a WAV file of 8 kHz 16-bit mono samples";
    const std::string otherLength = "its length is not that of the samples its header counts";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, notOurs},
        {"text", std::vector<uint8_t>(100, 'x'), notOurs},
        {"a cut header", cutHeader, notOurs},
        {"a WAV of 16 kHz", otherWav(16000, 1), notOurs},
        {"a WAV of two channels", otherWav(8000, 2), notOurs},
        {"a WAV cut in its samples", cut, otherLength},
        {"a WAV with more after its samples", longer, otherLength},
    };
    const ScratchFolder folder;
    for (const Case& row : cases) {
        std::vector<uint8_t> bytes = row.bytes;
        const std::vector<int16_t> samples = samplesFrom(0, 160);
        std::string reason;
        EXPECT_FALSE(appendWav(bytes, false, samples.data(), samples.size(), reason)) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
        // The whole content is compared, so a header rewritten or samples added before the refusal
        // would be noticed.
        EXPECT_EQ(bytes, row.bytes) << row.name;
        // The same of a file.
        const std::string path = folder.write("other.wav", std::string(row.bytes.begin(), row.bytes.end()));
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(file, nullptr) << row.name;
        // Cleared so that the text left by the call in memory cannot pass for the one the file
        // call should give.
        reason.clear();
        EXPECT_FALSE(appendWav(file, false, samples.data(), samples.size(), reason)) << row.name;
        // Closing sends out anything still buffered, so the comparison below would see a stray
        // write too.
        std::fclose(file);
        EXPECT_EQ(reason, row.reason) << row.name;
        EXPECT_EQ(fileBytes(path), row.bytes) << row.name;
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
    // Any text will do here, as the error for writing to a read-only stream is the system's
    // choice.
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
        // The reason was copied out while appendWav ran, so the fclose before this cannot alter
        // it.
        EXPECT_EQ(reason, std::strerror(ENOSPC)) << count;
    }
}

} // namespace

} // namespace dstar
