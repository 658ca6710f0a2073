/*
 * Checks the encoder's bytes as hex text, both unscrambled through nextTextBytes and scrambled
 * through slowDataOfFrame. handOut and framesOf collect three bytes a call and join them, so that
 * a whole buffer or superframe is compared in one string. The tests cover the layout, the bytes of
 * each frame, and where the hand-out stands after a wrap, a sync or no text at all.
 */
#include "slow_data/slow_data_encoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

namespace {

// All 60 bytes the encoder hands out after setText, three at a time.
Bytes handOut(SlowDataEncoder& encoder, int calls = 20)
{
    Bytes bytes;
    for (int i = 0; i < calls; ++i) {
        uint8_t three[3];
        encoder.nextTextBytes(three);
        bytes.insert(bytes.end(), three, three + 3);
    }
    return bytes;
}

// Completes an expected buffer: the 24 bytes of the four text blocks are given, and 36 filler
// bytes bring them to 60.
std::string bufferText(const std::string& blocks)
{
    std::string text = blocks;
    for (int i = 0; i < 36; ++i)
        text += " 66";
    return text;
}

TEST(SlowDataEncoder, LaysOutTheTextInFourBlocksThenFiller)
{
    struct Row {
        const char* name;
        wxString text;
        const char* blocks; // bytes 0 to 23
    };
    // In the last row U+00E9, U+0100 and U+20AC keep just their low bytes E9, 00 and AC, so one
    // character stays one byte whatever its UTF-8 length.
    const Row rows[] = {
        {"worked example", "HELLO               ",
         "40 48 45 4C 4C 4F 41 20 20 20 20 20 42 20 20 20 20 20 43 20 20 20 20 20"},
        {"short text is filled with spaces", "HELLO",
         "40 48 45 4C 4C 4F 41 20 20 20 20 20 42 20 20 20 20 20 43 20 20 20 20 20"},
        {"long text is cut to 20", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
         "40 41 42 43 44 45 41 46 47 48 49 4A 42 4B 4C 4D 4E 4F 43 50 51 52 53 54"},
        {"empty text is all spaces", "",
         "40 20 20 20 20 20 41 20 20 20 20 20 42 20 20 20 20 20 43 20 20 20 20 20"},
        {"case and underscores unchanged", "hello_world",
         "40 68 65 6C 6C 6F 41 5F 77 6F 72 6C 42 64 20 20 20 20 43 20 20 20 20 20"},
        {"low 8 bits of wide characters", wxString::FromUTF8("\xC3\xA9\xC4\x80\xE2\x82\xAC"),
         "40 E9 00 AC 20 20 41 20 20 20 20 20 42 20 20 20 20 20 43 20 20 20 20 20"},
    };
    for (const Row& row : rows) {
        SlowDataEncoder encoder;
        encoder.setText(row.text);
        EXPECT_EQ(hexText(handOut(encoder)), bufferText(row.blocks)) << row.name;
    }
}

// The slow data of frames first to last, as sent, each frame's bytes apart.
std::string framesOf(SlowDataEncoder& encoder, const std::vector<unsigned>& numbers)
{
    std::string text;
    for (unsigned number : numbers) {
        uint8_t three[3];
        encoder.slowDataOfFrame(number, three);
        text += (text.empty() ? "" : " | ") + hexText(Bytes(three, three + 3));
    }
    return text;
}

TEST(SlowDataEncoder, GivesEachFrameOfTheSuperframeItsBytesAsSent)
{
    SlowDataEncoder encoder;
    encoder.setText("HELLO");
    std::vector<unsigned> all;
    for (unsigned n = 0; n <= 20; ++n)
        all.push_back(n);
    // Frames 1 to 8 carry the 24 text bytes, which leaves filler for the 12 frames from 9 on: 66
    // 66 66 under the pattern 70 4F 93 gives 16 29 F5.
    std::string filler;
    for (int n = 9; n <= 20; ++n)
        filler += " | 16 29 F5";
    EXPECT_EQ(framesOf(encoder, all),
              "55 2D 16 | 30 07 D6 | 3C 03 DC | 31 6F B3 | 50 6F B3 | 32 6F B3 | "
              "50 6F B3 | 33 6F B3 | 50 6F B3" +
                  filler);
    // Frame 20 starts at byte 57, and its three bytes reach 60, where the position wraps to 0.
    EXPECT_EQ(hexText(handOut(encoder, 1)), "40 48 45") << "frame 20 leaves the hand-out at the start";

    struct Row {
        const char* name;
        std::vector<unsigned> numbers;
        const char* sent;
    };
    // Each row gets a fresh encoder, so no earlier frame can have set the position. Frame 21 is
    // taken modulo 21 as frame 0, the sync, and 22 as frame 1.
    const Row rows[] = {
        {"a frame by its number alone", {5}, "32 6F B3"},
        {"frames out of order", {2, 1}, "3C 03 DC | 30 07 D6"},
        {"the next superframe", {21, 22}, "55 2D 16 | 30 07 D6"},
    };
    for (const Row& row : rows) {
        SlowDataEncoder fresh;
        fresh.setText("HELLO");
        EXPECT_EQ(framesOf(fresh, row.numbers), row.sent) << row.name;
    }
}

TEST(SlowDataEncoder, StartsAgainAfterTheWholeBuffer)
{
    SlowDataEncoder encoder;
    encoder.setText("HELLO");
    handOut(encoder, 20);
    EXPECT_EQ(hexText(handOut(encoder, 1)), "40 48 45") << "the 21st call hands out bytes 0 to 2 again";
}

TEST(SlowDataEncoder, SyncGoesBackToTheFirstBlock)
{
    SlowDataEncoder encoder;
    encoder.setText("HELLO");
    // Three calls stop at byte 9, in the middle of the second block, so the bytes that follow can
    // match the first block only if sync moved the position.
    handOut(encoder, 3);
    encoder.sync();
    EXPECT_EQ(hexText(handOut(encoder, 1)), "40 48 45");
}

TEST(SlowDataEncoder, HandsOutFillerBeforeAnyText)
{
    SlowDataEncoder encoder;
    EXPECT_EQ(hexText(handOut(encoder, 1)), "66 66 66");
}

} // namespace

} // namespace dstar
