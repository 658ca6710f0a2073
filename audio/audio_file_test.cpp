/*
 * Checks the reading of audio files from end to end: sound files are written to a scratch folder,
 * their bytes cut or patched where a case needs it, and then opened and read through AudioFile.
 * Refusals are compared by their exact words, so a change of wording in the code must be made here
 * too. Two tests do without files and give log text or first bytes straight to the free functions.
 * Cases that need a codec depend on what the installed libsndfile reads.
 */
#include "audio/audio_file.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "testing/audio_files.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// Feeds hand-written logs to the parser, so no library is involved. The rows that must not count
// as cuts matter as much as the two that do: a disagreement on the RIFF line alone, placeholder
// lengths, a length of 0 and a file longer than its chunk says. The placeholder row's 2147479552
// lies just above the limit of 2147418112, so raising that limit to a full 2 GiB would turn this
// row into a cut.
TEST(LogSaysAudioCutShort, ReadsTheAudioChunksLengthAgainstTheFilesOwn)
{
    struct Row {
        const char* name;
        std::string log;
        bool cutShort;
    };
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

// An ASSERT cannot be used in a function that returns a value, so a failure to open is only
// recorded here and the test goes on with the bytes as they are.
AudioBytes opened(const std::string& path)
{
    AudioBytes bytes;
    EXPECT_TRUE(audioBytesOf(path, bytes)) << path;
    return bytes;
}

std::vector<float> readAll(AudioFile& audio)
{
    std::vector<float> samples;
    float chunk[1000];
    // The loop ends at a read of 0, not at a short one, because it is the empty read that settles
    // whether failed reports anything. Chunks of 1000 do not divide the 4096 samples peeked by
    // open, so in longer files one call takes samples from both the peeked ones and the decoder.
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
    // Samples of 16 bits are scaled by 32768, so 16384 becomes 0.5. In stereo, 16384 and -8192
    // average to 4096, which is 0.125, and 32767 with -32768 leaves half a step below zero. With
    // three channels, 0, 0 and 24576 give 8192, or 0.25, which shows that silent channels count in
    // the division.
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
        // All declared frames have come by now, so the read that found the end must not count as a
        // failure.
        EXPECT_FALSE(audio.failed(reason)) << row.name;
    }
}

// Values beyond full scale, 1.5 and -2.0, must come through unclipped, while NaN and both
// infinities become 0. The file has one channel, so the mixdown leaves the finite values exactly
// as written and they can be compared without tolerance.
TEST(AudioFile, GivesFloatSamplesAsTheyAreButThoseThatAreNoNumberAsSilence)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/float.wav";
    const float infinity = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(writeFloatWav(path, 8000, {0.5f, 1.5f, -2.0f, std::nanf(""), infinity, -infinity}));
    AudioFile audio;
    std::string reason;
    ASSERT_TRUE(audio.open(opened(path), reason)) << reason;
    const std::vector<float> samples = readAll(audio);
    EXPECT_EQ(samples, (std::vector<float>{0.5f, 1.5f, -2.0f, 0.0f, 0.0f, 0.0f}));
}

// Sets real cuts against lengths that were never filled in. The WAV that lost its last two bytes,
// one sample, must be refused, while a pipe's WAV cut in half opens with what it has, since its
// placeholder gives nothing to measure a loss against. The FLAC has no container check of its own
// and depends on the attempt to decode its last frame.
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
    // Little-endian, these bytes are 0x7FFFF048, or 2147479624, and those for the audio chunk
    // below are 0x7FFFF000, or 2147479552. The explicit length of 4 is needed there because the
    // text begins with a null byte.
    placeholder.replace(4, 4, std::string("\x48\xF0\xFF\x7F", 4));
    placeholder.replace(data + 4, 4, std::string("\x00\xF0\xFF\x7F", 4));
    // The same, its lengths left 0 by a writer that streams.
    std::string leftZero = wavBytes;
    leftZero.replace(4, 4, std::string(4, '\0'));
    leftZero.replace(data + 4, 4, std::string(4, '\0'));
    struct Row {
        const char* name;
        std::string content;
        bool opens;
        size_t samples; // read, where it opens
    };
    // The WAV's head takes 44 bytes and each sample 2, so the first 8044 bytes hold 4000 samples.
    // The row with lengths of 0 gives all 8000 only because open puts the held length in place of
    // the 0.
    const Row rows[] = {
        {"a whole WAV", wavBytes, true, 8000},
        {"a whole FLAC", flacBytes, true, 8000},
        {"a WAV cut in its audio", wavBytes.substr(0, wavBytes.size() - 2), false, 0},
        {"a FLAC cut in its audio", flacBytes.substr(0, flacBytes.size() * 3 / 4), false, 0},
        {"a WAV of a pipe, whole", placeholder, true, 8000},
        {"a WAV of a pipe, cut in its audio", placeholder.substr(0, 8044), true, 4000},
        {"a WAV whose lengths were left 0", leftZero, true, 8000},
    };
    for (const Row& row : rows) {
        const std::string path = folder.write("file", row.content);
        AudioFile audio;
        std::string reason;
        EXPECT_EQ(audio.open(opened(path), reason), row.opens) << row.name << ": " << reason;
        // A refused file has nothing to read, so only its reason is checked.
        if (!row.opens) {
            EXPECT_EQ(reason, "it is cut short: it ends before the audio that its header announces")
                << row.name;
            continue;
        }
        EXPECT_EQ(readAll(audio).size(), row.samples) << row.name;
        EXPECT_FALSE(audio.failed(reason)) << row.name << ": " << reason;
    }
}

// Each refused in words of its own, never the library's (which says "File does not
// exist" of an MP3 cut short, "Channel count is zero" of a cut AIFF).
TEST(AudioFile, RefusesCutCompressedFilesFilesWithoutAudioAndRatesOutOfRange)
{
    ScratchFolder folder;
    // Every kind is written to the same path, which is fine because the bytes are read back before
    // the next call overwrites them.
    const auto fileOf = [&folder](const AudioKind& kind, double seconds) {
        const std::string path = folder.path + "/made";
        EXPECT_TRUE(writeAudioFile(path, kind, toneOf(440, 0.5, seconds, kind.rate))) << kind.name;
        return readFile(path);
    };
    const std::string wav = fileOf({"WAV", WAV_INT16, 8000, 1}, 1.0);
    const std::string aiff = fileOf({"AIFF", AIFF_INT16, 8000, 1}, 1.0);
    const size_t data = wav.find("data");
    // Keeps the head of the audio chunk and nothing after it. The RIFF length becomes 0x24, or 36:
    // 4 bytes of "WAVE", 24 of the format chunk and 8 of the audio chunk's head. As no bytes
    // follow, the declared 0 is taken at its word and not replaced.
    std::string noSamples = wav.substr(0, data + 8);
    noSamples.replace(4, 4, std::string("\x24\0\0\0", 4));
    noSamples.replace(data + 4, 4, std::string(4, '\0'));
    // The sample rate stands at byte 24 of the WAV, little-endian: after 12 bytes of RIFF head, 8
    // of the format chunk's head, and 2 each for the format and the channels.
    const auto atRate = [&wav](uint32_t rate) {
        std::string bytes = wav;
        const uint8_t le[4] = {uint8_t(rate), uint8_t(rate >> 8), uint8_t(rate >> 16), uint8_t(rate >> 24)};
        bytes.replace(24, 4, std::string(le, le + 4));
        return bytes;
    };
    const std::string cut = "it is cut short: it ends before the audio that its header announces";
    struct Row {
        const char* name;
        std::string bytes;
        std::string why;
    };
    // At 43 bytes the WAV lacks one byte of its audio chunk's head, so the walk over its chunks
    // finds no audio chunk. AIFF has no such walk, and its words come from the library's failure
    // to open it. The M4A literal is split after \x20 because the f of ftyp is a hex digit and
    // would be drawn into the escape.
    std::vector<Row> rows = {
        {"a WAV of an empty audio chunk", noSamples, "it holds no audio"},
        {"a WAV cut in its audio chunk's head", wav.substr(0, 43),
         "it is a WAV file cut short in its head, before its audio"},
        {"a WAV at 2147483647 Hz", atRate(2147483647),
         "its sample rate, 2147483647 Hz, is outside the 1000 to 768000 Hz that daplow plays"},
        {"a WAV at 1 Hz", atRate(1),
         "its sample rate, 1 Hz, is outside the 1000 to 768000 Hz that daplow plays"},
        {"an AIFF cut in its head", aiff.substr(0, 20),
         "it is an AIFF file cut short or damaged in its head, before its audio"},
        {"an M4A of a phone",
         std::string("\x00\x00\x00\x20"
                     "ftypM4A ",
                     12) +
             std::string(100, '\0'),
         "it is MP4 (M4A) audio, which daplow does not read (convert it to WAV with ffmpeg: ffmpeg -i NAME.m4a "
         "NAME.wav)"},
    };
    const AudioKind compressed[] = {
        {"Ogg Vorbis", OGG_VORBIS, 44100, 2}, {"Ogg Opus", OGG_OPUS, 48000, 1}, {"MP3", MP3, 44100, 2}};
    for (const AudioKind& kind : compressed) {
        if (!libsndfileReads(kind.format))
            continue;
        // Each kind adds seven rows, cut at 1/8 to 7/8 of its bytes. Wherever the cut falls,
        // within a page or frame or between two, the reason must be the same.
        const std::string whole = fileOf(kind, 2.0);
        // In the audio, where libsndfile's decoders take the file for a whole one.
        for (size_t part = 1; part < 8; ++part)
            rows.push_back({kind.name, whole.substr(0, whole.size() * part / 8), cut});
    }
    // The byte count in the messages tells apart the cuts of one kind, which share a name.
    for (const Row& row : rows) {
        const std::string path = folder.write("file", row.bytes);
        AudioFile audio;
        std::string reason;
        EXPECT_FALSE(audio.open(opened(path), reason)) << row.name << " (" << row.bytes.size() << " bytes)";
        EXPECT_EQ(reason, row.why) << row.name << " (" << row.bytes.size() << " bytes)";
    }
}

// The MP3 that sox writes has no Xing header, which libsndfile's estimate of its
// length is then wrong without: it is played whole all the same.
TEST(AudioFile, PlaysAWholeMp3WithoutALengthHeaderWhole)
{
    if (!libsndfileReads(MP3))
        GTEST_SKIP() << "this build of libsndfile has no MP3";
    ScratchFolder folder;
    const std::string path = folder.path + "/made.mp3";
    ASSERT_TRUE(writeAudioFile(path, {"MP3", MP3, 44100, 2}, toneOf(440, 0.5, 22.0, 44100)));
    const std::string counted = readFile(path);
    // The search starts at 4 to get past the first frame's own header. Everything before the
    // second frame is dropped, and with it the frame that carries the count, so the container
    // check has only the frames' own lengths to go by.
    const size_t secondFrame = counted.find(std::string("\xFF\xFB", 2), 4);
    ASSERT_NE(secondFrame, std::string::npos);
    const std::string uncounted = folder.write("sox.mp3", counted.substr(secondFrame));
    AudioFile audio;
    std::string reason;
    ASSERT_TRUE(audio.open(opened(uncounted), reason)) << reason;
    const size_t samples = readAll(audio).size();
    EXPECT_FALSE(audio.failed(reason)) << reason;
    // Without the header the decoder keeps the encoder's delay and padding: at most
    // two frames of 1152 samples more.
    EXPECT_GE(samples, size_t(22 * 44100)) << samples;
    // Stereo is mixed down, so 22 seconds are 22 * 44100 = 970200 samples whatever the channels.
    // The upper bound is 973656.
    EXPECT_LE(samples, size_t(22 * 44100 + 2 * 1152 + 1152)) << samples;
}

// Plain text matches no container, so there is no name to put in the reason and open falls back to
// its general wording.
TEST(AudioFile, RefusesWhatLibsndfileDoesNotRead)
{
    ScratchFolder folder;
    const std::string path = folder.write("notes.txt", "NOT AUDIO AT ALL, NOR A RECORDING");
    AudioFile audio;
    std::string reason;
    EXPECT_FALSE(audio.open(opened(path), reason));
    EXPECT_EQ(reason, "it is neither a DVTOOL recording nor audio that libsndfile reads");
}

// The expected answer is worked out from libsndfileReads, so the test holds both for builds with a
// codec and for those without it. The row of three bytes makes sure that a start shorter than the
// signature is not matched.
TEST(ContainerWithoutReader, NamesFlacOggAndMp3WhereLibsndfileHasNoCodecForThem)
{
    struct Row {
        const char* name;
        std::string start;
        int format;        // the container's, or 0 for none
        const char* named; // where libsndfile lacks it
    };
    const Row rows[] = {
        {"FLAC", "fLaC", FLAC_INT16, "FLAC"},
        {"Ogg", "OggS", OGG_VORBIS, "Ogg"},
        {"MP3", "ID3\x04", MP3, "MP3"},
        {"WAV", "RIFF", 0, nullptr},
        {"three bytes of FLAC", "fLa", 0, nullptr},
        {"nothing", "", 0, nullptr},
    };
    for (const Row& row : rows) {
        const char* named =
            containerWithoutReader(reinterpret_cast<const uint8_t*>(row.start.data()), row.start.size());
        const bool lacking = row.format != 0 && !libsndfileReads(row.format);
        // Null is turned into "none" so that both sides compare as text and not as pointers.
        EXPECT_EQ(std::string(named != nullptr ? named : "none"), lacking ? row.named : "none") << row.name;
    }
}

} // namespace

} // namespace dstar
