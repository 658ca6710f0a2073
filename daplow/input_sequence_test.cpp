/*
 * Checks how inputs are told apart by their first bytes and joined into one stream of voice
 * frames. The stream cases write small recordings and tones to a scratch folder, give their paths
 * to an InputSequence and call open on it. Where open succeeds, the header is taken first, then
 * frames are drawn until next gives null, and the numbers seen are compared as hex text. Where it
 * must fail, the InputFailure it filled in is compared instead.
 */
#include "daplow/input_sequence.h"

#include <gtest/gtest.h>

#include "testing/audio_files.h"
#include "testing/bytes.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

TEST(InputKindOf, TellsARecordingByItsMagicAlone)
{
    struct Row {
        const char* name;
        std::string start;
        InputKind kind;
    };
    // The recording's head is built with its length, 6 letters and 4 bytes after them, because a
    // string made from the bare literal would end at the first zero byte.
    const Row rows[] = {
        {"nothing", "", InputKind::EMPTY},
        {"a recording's head", std::string("DVTOOL\0\0\0\x05", 10), InputKind::RECORDING},
        {"the magic alone", "DVTOOL", InputKind::RECORDING},
        {"the magic cut short", "DVTOO", InputKind::OTHER},
        {"the magic in lower case", "dvtool", InputKind::OTHER},
        {"a WAV", "RIFF\x24\x00\x00\x00WAVE", InputKind::OTHER},
        {"a FLAC", "fLaC", InputKind::OTHER},
    };
    for (const Row& row : rows)
        EXPECT_EQ(inputKindOf(reinterpret_cast<const uint8_t*>(row.start.data()), row.start.size()), row.kind)
            << row.name;
}

// Audio frames are numbered on from the frame before them, wherever it stood in
// its superframe: after 20, and after a recorded number above 20, at 0. The three
// frames of audio end the stream: five follow them, that bring out the encoder's
// lag.
TEST(InputSequence, NumbersAudioFramesOnFromTheFrameBeforeThem)
{
    ScratchFolder folder;
    const std::string wav = folder.path + "/three.wav";
    // 0.06 seconds at 8000 samples a second is 480 samples: three frames of 160.
    ASSERT_TRUE(writeAudioFile(wav, {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.06, 8000)));
    struct Row {
        const char* name;
        RecordingBuilder recording;
        std::string frames;
    };
    // Each list holds the recorded numbers unchanged, then eight more: 3 frames of tone and 5 of
    // lag. After 0x83 the count goes on from the 3 in its low bits, to 04, though the recorded
    // frame itself still shows 83.
    const Row rows[] = {
        {"after frame 7", RecordingBuilder().header().frames(5, 3), "05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
        {"after frame 19", RecordingBuilder().header().frames(19, 1), "13 14 00 01 02 03 04 05 06"},
        {"after frame 20", RecordingBuilder().header().frames(20, 1), "14 00 01 02 03 04 05 06 07"},
        {"after a number above 20", RecordingBuilder().header().data(0x1C), "1C 00 01 02 03 04 05 06 07"},
        {"after a number with its high bits set", RecordingBuilder().header().data(0x83),
         "83 04 05 06 07 08 09 0A 0B"},
    };
    for (const Row& row : rows) {
        wxArrayString names;
        names.Add(folder.write("first.dvtool", row.recording.bytes()));
        names.Add(wav);
        InputSequence sequence(names, "N0CALL B");
        InputFailure failure;
        ASSERT_TRUE(sequence.open(failure)) << row.name << ": " << failure.why;
        ASSERT_NE(sequence.takeHeader(), nullptr) << row.name;
        std::string frames;
        while (const std::unique_ptr<VoiceFrame> frame = sequence.next())
            frames += (frames.empty() ? "" : " ") + hexText({frame->sequence});
        EXPECT_EQ(frames, row.frames) << row.name;
        // The loop stops at the first null, so whether the files were played to their end is asked
        // separately.
        EXPECT_FALSE(sequence.endedEarly(failure)) << row.name;
        sequence.close();
    }
}

TEST(InputSequence, SaysWhichFileWillNotPlayAndWhy)
{
    ScratchFolder folder;
    const std::string wav = folder.path + "/good.wav";
    ASSERT_TRUE(writeAudioFile(wav, {"WAV", WAV_INT16, 8000, 1}, toneOf(440, 0.5, 0.06, 8000)));
    const std::string recording =
        folder.write("good.dvtool", RecordingBuilder().header().frames(0, 1).bytes());
    struct Row {
        const char* name;
        std::vector<std::string> files;
        // Counted from 0 in the list as given, so that a caller can look the name up again.
        size_t index;
        bool unopened;
        std::string why;
    };
    // The failures at index 1 and 2 stand behind good files: open has to find them before any
    // frame is drawn. Of these rows only the missing file counts as unopened.
    const Row rows[] = {
        {"a missing file", {wav, folder.path + "/missing"}, 1, true, "No such file or directory"},
        {"an empty file", {recording, wav, folder.write("empty", "")}, 2, false, "it is empty"},
        {"a folder", {folder.path, wav}, 0, false, "it is a folder"},
        {"a recording without a header first",
         {folder.write("voice.dvtool", RecordingBuilder().data(0).bytes()), wav},
         0,
         false,
         "it is a DVTOOL recording that does not begin with a header record"},
    };
    for (const Row& row : rows) {
        wxArrayString names;
        for (const std::string& file : row.files)
            names.Add(file);
        InputSequence sequence(names, "N0CALL B");
        InputFailure failure;
        EXPECT_FALSE(sequence.open(failure)) << row.name;
        EXPECT_EQ(failure.index, row.index) << row.name;
        EXPECT_EQ(failure.unopened, row.unopened) << row.name;
        EXPECT_EQ(failure.why, row.why) << row.name;
    }
}

} // namespace

} // namespace dstar
