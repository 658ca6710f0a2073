/*
 * Lays short texts over frames with known voice and slow data and compares the result as hex. One
 * test varies the sequence byte for a fixed text, the other varies the text.
 */
#include "daplow/text_overlay.h"

#include <gtest/gtest.h>

#include "link/voice_frame.h"
#include "testing/recorded_frame.h"

namespace dstar {

namespace {

// The low five bits alone choose the slow data: 0x81 gives 1, 0x23 gives 3 and 0x54 gives 20,
// while 0, 21 and 31 leave the frame as recorded.
TEST(TextOverlay, PlacesEachFrameByItsOwnNumberAndKeepsTheVoice)
{
    struct Row {
        const char* name;
        uint8_t sequence;
        std::string slowData; // as sent, for the text HELLO
    };
    // The slow data of the text HELLO, frame by frame, as skerrin sends it.
    const Row rows[] = {
        {"the sync frame keeps its recorded slow data", 0x00, RECORDED_SLOW_DATA},
        {"frame 1: the first half of block 0", 0x01, "30 07 D6"},
        {"frame 2", 0x02, "3C 03 DC"},
        {"frame 7: the first half of block 3", 0x07, "33 6F B3"},
        {"frame 8", 0x08, "50 6F B3"},
        {"frame 9: filler", 0x09, "16 29 F5"},
        {"frame 20: filler", 0x14, "16 29 F5"},
        {"bit 7 set: frame 1", 0x81, "30 07 D6"},
        {"bit 5 set: frame 3", 0x23, "31 6F B3"},
        {"the end-of-stream flag set: frame 20", 0x54, "16 29 F5"},
        {"number 21 keeps its recorded slow data", 0x15, RECORDED_SLOW_DATA},
        {"number 31 keeps its recorded slow data", 0x1F, RECORDED_SLOW_DATA},
    };
    // One overlay serves all rows and both passes, so anything it remembered from an earlier frame
    // would show.
    TextOverlay overlay("HELLO");
    // In an order of their own, twice: what came before changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Row& row : rows) {
            VoiceFrame frame;
            makeRecorded(frame, row.sequence);
            overlay.layOver(frame);
            EXPECT_EQ(voiceHexOf(frame), RECORDED_VOICE) << row.name;
            EXPECT_EQ(slowDataHexOf(frame), row.slowData) << row.name;
            EXPECT_EQ(frame.sequence, row.sequence) << row.name;
        }
    }
}

TEST(TextOverlay, TakesTheTextAsSkerrinDoes)
{
    // Frames 1 and 2 carry block 0 (characters 1 to 5), 7 and 8 block 3 (16 to 20).
    struct Row {
        const char* name;
        wxString text;
        uint8_t sequence;
        std::string slowData;
    };
    // Cut to 20 characters, the alphabet ends in P to T, and frame 8 carries the last three, R, S
    // and T. The euro sign is U+20AC, of which AC remains.
    const Row rows[] = {
        {"an empty text is 20 spaces", "", 0x01, "30 6F B3"},
        {"a long text is cut to 20 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0x08, "22 1C C7"},
        {"a character beyond Latin-1 gives its low 8 bits", wxString::FromUTF8("\xE2\x82\xAC"), 0x01,
         "30 E3 B3"},
    };
    for (const Row& row : rows) {
        // The text is fixed at construction, so each row needs its own overlay.
        TextOverlay overlay(row.text);
        VoiceFrame frame;
        makeRecorded(frame, row.sequence);
        overlay.layOver(frame);
        EXPECT_EQ(slowDataHexOf(frame), row.slowData) << row.name;
    }
}

} // namespace

} // namespace dstar
