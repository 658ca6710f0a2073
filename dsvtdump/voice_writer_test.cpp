/*
 * Drives VoiceWriter as a program following streams would: name a capture, add frames, write
 * whenever it is full, then finish or discard. The files are read back through libsndfile and
 * compared with samples that the helpers here build on their own, without VoiceCapture. Most
 * writers keep their files in memory; a scratch folder serves where the disk's behaviour matters.
 */
#include "dsvtdump/voice_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "testing/scratch_folder.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

// A rising ramp, so that a shifted, repeated or swapped sample shows: frameOf(1000) holds 1000 to
// 1159.
DecodedVoiceFrame frameOf(int16_t value)
{
    DecodedVoiceFrame frame;
    for (size_t n = 0; n < frame.samples.size(); ++n)
        frame.samples[n] = int16_t(value + int(n));
    return frame;
}

struct Added {
    size_t missing; // lost frames before it
    int16_t value;  // its samples from this value up
};

// The samples a file should hold: {{0, 1000}, {1, -1000}} gives a ramp, 160 zeros and a second
// ramp, 480 in all.
std::vector<int16_t> samplesOf(const std::vector<Added>& frames)
{
    std::vector<int16_t> samples;
    for (const Added& frame : frames) {
        samples.insert(samples.end(), frame.missing * VOICE_FRAME_SAMPLES, 0);
        const DecodedVoiceFrame decoded = frameOf(frame.value);
        samples.insert(samples.end(), decoded.samples.begin(), decoded.samples.end());
    }
    return samples;
}

// Read back: an 8 kHz 16-bit mono WAV.
std::vector<int16_t> wavSamples(const std::vector<uint8_t>& bytes, const std::string& name)
{
    WavContents contents;
    std::string reason;
    // EXPECT and not ASSERT, since gtest's fatal checks can only stand in functions that return
    // void.
    EXPECT_TRUE(readWav(bytes, contents, reason)) << name << ": " << reason;
    EXPECT_EQ(contents.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    EXPECT_EQ(contents.sampleRate, 8000) << name;
    EXPECT_EQ(contents.channels, 1) << name;
    return contents.samples;
}

TEST(VoiceWriter, WritesEveryFrameInOrderAndEachLostOneAsSilence)
{
    // Frames 49, 99, 149 and 199 each follow three lost ones: 200 frames and 12 silent slots make
    // 33920 samples, 4.24 seconds. The ramps start from -10000 to 9900, within 16 bits.
    std::vector<Added> long_;
    for (int n = 0; n < 200; ++n)
        long_.push_back({size_t(n % 50 == 49 ? 3 : 0), int16_t(n * 100 - 10000)});
    struct Case {
        std::string name;
        std::vector<Added> frames;
    };
    const std::vector<Case> cases = {
        {"no frames", {}},
        {"one frame", {{0, 1000}}},
        {"a lost frame between two", {{0, 1000}, {1, -1000}}},
        {"nineteen lost", {{0, 5}, {19, 6}}},
        {"four seconds, written as it goes", long_},
    };
    for (const Case& row : cases) {
        VoiceWriter writer("v.wav", true);
        VoiceCapture capture;
        writer.name(capture);
        size_t piecesWritten = 0;
        for (const Added& frame : row.frames) {
            capture.add(frameOf(frame.value), frame.missing);
            std::string error;
            // 25 slots are 4000 samples, which is not yet full; the 26th makes 4160 and sets off a
            // write.
            if (capture.full()) {
                ASSERT_TRUE(writer.write(capture, error)) << row.name << ": " << error;
                ++piecesWritten;
                // Whole after each piece.
                EXPECT_EQ(wavSamples(writer.files().at("v.wav"), row.name).size(), capture.samples())
                    << row.name;
            }
        }
        // For a stream that never filled a piece, this is the write that makes the file.
        std::string error;
        ASSERT_TRUE(writer.finish(capture, error)) << row.name << ": " << error;
        EXPECT_EQ(capture.fileName(), "v.wav") << row.name;
        EXPECT_EQ(capture.samples(), samplesOf(row.frames).size()) << row.name;
        EXPECT_EQ(wavSamples(writer.files().at("v.wav"), row.name), samplesOf(row.frames)) << row.name;
        // A piece is at least 26 slots, 4160 samples. The long stream's pieces are 26 and 27 slots
        // by turns, as a lost run adds four at once, so 33920 / 4160 gives 8; the short streams
        // give 0.
        EXPECT_EQ(piecesWritten, samplesOf(row.frames).size() / (VOICE_CHUNK_SAMPLES + VOICE_FRAME_SAMPLES))
            << row.name << ": held no more than a piece";
    }
}

TEST(VoiceWriter, AStreamLongerThanAPlainWavGoesOnAsRF64)
{
    // Past a lowered limit of a plain WAV, in memory and on disk alike: the
    // second piece of 26 frames ends at it.
    const ScratchFolder folder;
    for (const bool inMemory : {true, false}) {
        const std::string name = inMemory ? "v.wav" : folder.path + "/v.wav";
        // The limit is 8320 samples, exactly two pieces, so the test also covers a file that is
        // just full.
        VoiceWriter writer(name, inMemory, 2 * 26 * VOICE_FRAME_SAMPLES);
        VoiceCapture capture;
        writer.name(capture);
        std::vector<Added> frames;
        std::vector<int> forms; // libsndfile's major format after each piece
        // Checks all the samples so far after each piece, so that the change of header is seen to
        // keep those already written.
        const auto read = [&]() {
            const std::string content = readFile(name);
            const std::vector<uint8_t> bytes =
                inMemory ? writer.files().at(name) : std::vector<uint8_t>(content.begin(), content.end());
            WavContents contents;
            std::string reason;
            EXPECT_TRUE(readWav(bytes, contents, reason)) << inMemory << ": " << reason;
            EXPECT_EQ(contents.samples, samplesOf(frames)) << inMemory;
            // The mask drops the sample encoding and leaves the container, WAV or RF64, to
            // compare.
            return contents.format & SF_FORMAT_TYPEMASK;
        };
        for (int n = 0; n < 120; ++n) {
            frames.push_back({0, int16_t(n * 200)});
            capture.add(frameOf(frames.back().value), 0);
            std::string error;
            if (capture.full()) {
                ASSERT_TRUE(writer.write(capture, error)) << error;
                forms.push_back(read());
            }
        }
        std::string error;
        ASSERT_TRUE(writer.finish(capture, error)) << error;
        forms.push_back(read());
        // Pieces end at frames 26, 52, 78 and 104, and finish writes the last 16. At 52 the file
        // equals the limit and is still a plain WAV; from 78 on it is RF64.
        EXPECT_EQ(
            forms,
            (std::vector<int>{SF_FORMAT_WAV, SF_FORMAT_WAV, SF_FORMAT_RF64, SF_FORMAT_RF64, SF_FORMAT_RF64}))
            << inMemory;
    }
}

TEST(VoiceWriter, NamesTheFilesAsTheCapturesAreNamedAndDiscardsWhatIsNotReported)
{
    VoiceWriter writer("voice.wav", true);
    VoiceCapture first;
    VoiceCapture second;
    VoiceCapture third;
    writer.name(first);
    writer.name(second);
    // Naming a capture again must use up no number, or third would become voice-4.wav.
    writer.name(second); // once
    writer.name(third);
    EXPECT_EQ(first.fileName(), "voice.wav");
    EXPECT_EQ(second.fileName(), "voice-2.wav");
    EXPECT_EQ(third.fileName(), "voice-3.wav");
    std::string error;
    // Each capture gets a file before any is discarded, so that there is something to remove.
    for (VoiceCapture* capture : {&first, &second, &third}) {
        capture->add(frameOf(0), 0);
        ASSERT_TRUE(writer.write(*capture, error)) << error;
    }
    // Both ways to discard: by capture while its stream goes on, and by file name once it is
    // finished. Only the first file may remain.
    EXPECT_TRUE(writer.discard(second, error)) << error;
    EXPECT_TRUE(writer.finish(third, error)) << error;
    EXPECT_TRUE(writer.discard(third.fileName(), error)) << error;
    ASSERT_EQ(writer.files().size(), 1u);
    EXPECT_EQ(writer.files().begin()->first, "voice.wav");
}

TEST(VoiceWriter, SaysWhyAFileCannotBeWrittenAndLeavesTheOthersWhole)
{
    const ScratchFolder folder;
    // The second's name is a folder's once the check at start is past.
    VoiceWriter writer(folder.path + "/v.wav");
    std::string error;
    ASSERT_TRUE(writer.usable(2, error)) << error;
    EXPECT_TRUE(filesIn(folder.path).empty()) << "the check leaves no file";
    // Made after usable has passed, so that the failure comes from the write itself.
    ASSERT_TRUE(std::filesystem::create_directory(folder.path + "/v-2.wav"));
    VoiceCapture first;
    VoiceCapture second;
    writer.name(first);
    writer.name(second);
    first.add(frameOf(100), 0);
    second.add(frameOf(200), 0);
    // The second fails before the first is written, to show that one stream's failure does not
    // stop another's file.
    EXPECT_FALSE(writer.finish(second, error));
    // Only the start is compared, because the system's reason for a folder differs between
    // platforms.
    const std::string failure = "unable to write the file \"" + folder.path + "/v-2.wav\": ";
    EXPECT_EQ(error.compare(0, failure.size(), failure), 0) << error;
    ASSERT_TRUE(writer.finish(first, error)) << error;
    const std::string content = readFile(folder.path + "/v.wav");
    EXPECT_EQ(wavSamples(std::vector<uint8_t>(content.begin(), content.end()), "v.wav"),
              samplesOf({{0, 100}}));

    // A file removed by someone else while its stream goes on is made again.
    VoiceWriter again(folder.path + "/w.wav");
    VoiceCapture capture;
    again.name(capture);
    capture.add(frameOf(1), 0);
    ASSERT_TRUE(again.write(capture, error)) << error;
    ASSERT_TRUE(std::filesystem::remove(folder.path + "/w.wav"));
    capture.add(frameOf(2), 0);
    // The capture's file counts as made, so it is opened with r+b, which creates nothing. The
    // finish fails, where a new file would have held the second frame without the first.
    EXPECT_FALSE(again.finish(capture, error));
    EXPECT_EQ(error, "unable to write the file \"" + folder.path + "/w.wav\": No such file or directory");
}

} // namespace

} // namespace dstar
