/*
 * Checks the audio reading at two levels: logSaysAudioCutShort and containerWithoutReader as plain
 * functions over tables of log texts and first bytes, and AudioFile on real files written into a
 * scratch folder. The AudioFile tests follow one path: a helper writes a file, opened hands over
 * an open wxFFile, AudioFile::open takes ownership of it and judges its format and length, and
 * readAll drains the samples. Expected samples are fractions of full scale, 16-bit values being
 * divided by 32768. A refusal is checked by its exact reason, since a caller may show that text to
 * a user.
 */
#include "daplow/audio_file.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "testing/audio_files.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

TEST(LogSaysAudioCutShort, ReadsTheAudioChunksLengthAgainstTheFilesOwn)
{
    struct Row {
        const char* name;
        std::string log;
        bool cutShort;
    };
    // A cut shows where the audio chunk claims more than is there: 16000 against 9956 in the first
    // row, 6044 bytes too few. The length of the outer RIFF chunk does not decide it, as the row
    // with 100 against 200 shows. The pipe's 2147479552 is 4096 under 2 GiB, so a limit at exactly
    // 2 GiB would take that row for a cut.
    const Row rows[] = {
        {"a WAV cut in its audio",
         "RIFF : 16036 (should be 9992)\nWAVE\nfmt  : 16\ndata : 16000 (should be 9956)\nEnd\n", true},
        {"an AIFF cut in its audio",
         "FORM : 192080 (should be 29992)\n AIFF\n SSND : 192008 (should be 29920)\n", true},
        {"a whole WAV", "RIFF : 16036\nWAVE\nfmt  : 16\ndata : 16000\nEnd\n", false},
        {"a WAV with more after its audio than its RIFF length says",
         "RIFF : 100 (should be 200)\ndata : 64\n", false},
        {"a WAV from a pipe: its lengths a placeholder of 2 GiB",
         "RIFF : 2147479624 (should be 32072)\ndata : 2147479552 (should be 32000)\n", false},
        {"a WAV from a pipe: its lengths all ones", "data : 4294967295 (should be 32000)\n", false},
        {"a WAV whose audio length was left 0", "data : 0 (should be 32000)\n", false},
        {"a file longer than its audio chunk says", "data : 9955 (should be 9956)\n", false},
        {"a line that only begins with data", "database : 100 (should be 50)\n", false},
        {"no log", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(logSaysAudioCutShort(row.log), row.cutShort) << row.name;
}

std::unique_ptr<wxFFile> opened(const std::string& path)
{
    std::unique_ptr<wxFFile> file(new wxFFile);
    EXPECT_TRUE(file->Open(path, "rb")) << path;
    return file;
}

// Reads on until a read gives 0, so a short block does not end the loop by itself. An end of audio
// and a failure look alike here, which is why callers ask failed afterwards where it matters.
std::vector<float> readAll(AudioFile& audio)
{
    std::vector<float> samples;
    float chunk[1000];
    while (size_t count = audio.read(chunk, 1000))
        samples.insert(samples.end(), chunk, chunk + count);
    return samples;
}

TEST(AudioFile, MixesItsChannelsDownToOne)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        std::vector<std::vector<int16_t>> channels;
        std::vector<float> mixed;
    };
    // The mix is the mean of the channels. Stereo: 16384 and -8192 are 0.5 and -0.25, so 0.125;
    // 32767 and -32768 add up to -1, so -0.5 / 32768. Three channels: 0, 0 and 24576 are 0, 0 and
    // 0.75, so 0.25.
    const Row rows[] = {
        {"mono", {{16384, -8192, 0}}, {0.5f, -0.25f, 0.0f}},
        {"stereo", {{16384, -8192, 32767}, {-8192, -8192, -32768}}, {0.125f, -0.25f, -0.5f / 32768}},
        {"three channels", {{3 * 4096, 0}, {3 * 4096, 0}, {3 * 4096, 3 * 8192}}, {0.375f, 0.25f}},
    };
    for (const Row& row : rows) {
        const std::string path = folder.path + "/mixed.wav";
        ASSERT_TRUE(
            writeAudioChannels(path, {"WAV", WAV_INT16, 22050, int(row.channels.size())}, row.channels))
            << row.name;
        AudioFile audio;
        std::string reason;
        ASSERT_TRUE(audio.open(opened(path), reason)) << row.name << ": " << reason;
        EXPECT_EQ(audio.sampleRate(), 22050) << row.name;
        const std::vector<float> samples = readAll(audio);
        ASSERT_EQ(samples.size(), row.mixed.size()) << row.name;
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_FLOAT_EQ(samples[i], row.mixed[i]) << row.name << ": sample " << i;
        EXPECT_FALSE(audio.failed(reason)) << row.name;
    }
}

TEST(AudioFile, GivesFloatSamplesAsTheyAreButThoseThatAreNoNumberAsSilence)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/float.wav";
    const float infinity = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(writeFloatWav(path, 8000, {0.5f, 1.5f, -2.0f, std::nanf(""), infinity, -infinity}));
    AudioFile audio;
    std::string reason;
    ASSERT_TRUE(audio.open(opened(path), reason)) << reason;
    // Values beyond full scale, 1.5 and -2.0, must come through unclipped. A NaN let through would
    // fail the comparison below, as it equals nothing.
    const std::vector<float> samples = readAll(audio);
    EXPECT_EQ(samples, (std::vector<float>{0.5f, 1.5f, -2.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(AudioFile, RefusesAudioCutShortAndTakesAPipesPlaceholderLength)
{
    ScratchFolder folder;
    const std::string wav = folder.path + "/whole.wav";
    const std::string flac = folder.path + "/whole.flac";
    ASSERT_TRUE(writeAudioFile(wav, {"WAV", WAV_INT16, 8000, 1}, noiseOf(1.0, 8000)));
    ASSERT_TRUE(writeAudioFile(flac, {"FLAC", FLAC_INT16, 8000, 1}, noiseOf(1.0, 8000)));
    const std::string wavBytes = readFile(wav);
    const std::string flacBytes = readFile(flac);
    // A WAV written to a pipe: its lengths the placeholder that sox writes there.
    std::string placeholder = wavBytes;
    const size_t data = placeholder.find("data");
    ASSERT_NE(data, std::string::npos);
    // The RIFF length stands at byte 4 and the audio length right after the four letters of
    // "data", both with the low byte first: 0x7FFFF048 and 0x7FFFF000. The explicit count of 4 is
    // needed because the second text starts with a zero byte, where a C string would end.
    placeholder.replace(4, 4, std::string("\x48\xF0\xFF\x7F", 4));
    placeholder.replace(data + 4, 4, std::string("\x00\xF0\xFF\x7F", 4));
    struct Row {
        const char* name;
        std::string content;
        bool opens;
        size_t samples; // read, where it opens
    };
    // One second at 8 kHz is 8000 samples of 2 bytes. The whole WAV loses a single sample and must
    // already be refused. The pipe's file, cut to 8044 bytes, keeps 44 of header and 8000 of
    // audio, so it opens and gives 4000 samples: its placeholder length leaves nothing to measure
    // the cut against.
    const Row rows[] = {
        {"a whole WAV", wavBytes, true, 8000},
        {"a whole FLAC", flacBytes, true, 8000},
        {"a WAV cut in its audio", wavBytes.substr(0, wavBytes.size() - 2), false, 0},
        {"a FLAC cut in its audio", flacBytes.substr(0, flacBytes.size() * 3 / 4), false, 0},
        {"a WAV of a pipe, whole", placeholder, true, 8000},
        {"a WAV of a pipe, cut in its audio", placeholder.substr(0, 8044), true, 4000},
    };
    for (const Row& row : rows) {
        const std::string path = folder.write("file", row.content);
        AudioFile audio;
        std::string reason;
        EXPECT_EQ(audio.open(opened(path), reason), row.opens) << row.name << ": " << reason;
        if (!row.opens) {
            EXPECT_EQ(reason, "it is cut short: it ends before the audio that its header announces")
                << row.name;
            continue;
        }
        EXPECT_EQ(readAll(audio).size(), row.samples) << row.name;
        EXPECT_FALSE(audio.failed(reason)) << row.name << ": " << reason;
    }
}

TEST(AudioFile, RefusesWhatLibsndfileDoesNotRead)
{
    ScratchFolder folder;
    const std::string path = folder.write("notes.txt", "NOT AUDIO AT ALL, NOR A RECORDING");
    AudioFile audio;
    std::string reason;
    EXPECT_FALSE(audio.open(opened(path), reason));
    EXPECT_EQ(reason,
              "it is neither a DVTOOL recording nor audio that libsndfile reads (Format not recognised)");
}

TEST(ContainerWithoutReader, NamesFlacAndOggWhereLibsndfileHasNoCodecForThem)
{
    struct Row {
        const char* name;
        std::string start;
        int format;        // the container's, or 0 for none
        const char* named; // where libsndfile lacks it
    };
    const Row rows[] = {
        {"FLAC", "fLaC", FLAC_INT16, "FLAC"}, {"Ogg", "OggS", OGG_VORBIS, "Ogg"},
        {"WAV", "RIFF", 0, nullptr},          {"three bytes of FLAC", "fLa", 0, nullptr},
        {"nothing", "", 0, nullptr},
    };
    for (const Row& row : rows) {
        const char* named =
            containerWithoutReader(reinterpret_cast<const uint8_t*>(row.start.data()), row.start.size());
        // The expectation follows the libsndfile that the test is built with, so one table serves
        // builds with and without the codecs. A null result is turned into "none" because a
        // std::string must not be made from a null pointer.
        const bool lacking = row.format != 0 && !audioFormatBuiltIn(row.format);
        EXPECT_EQ(std::string(named != nullptr ? named : "none"), lacking ? row.named : "none") << row.name;
    }
}

} // namespace

} // namespace dstar
