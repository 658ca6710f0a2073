/*
 * Checks the slow data decoder on frames whose expected result is known. Text frames come from the
 * real encoder, other blocks are written out by hand, and a row may drop, replace or append frames
 * before they are used. The frames are kept unscrambled until feed, which scrambles them as they
 * would be sent and passes them on in order. Each row is then compared on the message, on whether
 * it is whole, and on the blocks counted besides text.
 */
#include "dsvtdump/slow_data_decoder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "skerrin/slow_data_encoder.h"

namespace {

struct Frame {
    uint8_t number;
    std::array<uint8_t, SLOW_DATA_LENGTH> plain; // before scrambling; the sync bytes for frame 0
};

// The superframe that skerrin sends for text: the sync frame, then 20 frames of
// the encoder's bytes.
std::vector<Frame> textSuperframe(const wxString& text)
{
    SlowDataEncoder encoder;
    encoder.setText(text);
    // The sync frame at index 0 makes each frame's index equal to its number, which the edits by
    // position below rely on.
    std::vector<Frame> frames = {{0, {0x55, 0x2D, 0x16}}};
    for (uint8_t number = 1; number <= 20; ++number) {
        Frame frame{number, {}};
        encoder.nextTextBytes(frame.plain.data());
        frames.push_back(frame);
    }
    return frames;
}

// A block of six bytes as the two frames that carry it.
std::vector<Frame> blockFrames(uint8_t first, const std::array<uint8_t, 6>& block)
{
    // Blocks start on odd frame numbers (1 and 2, 3 and 4, up to 19 and 20), so first has to be
    // odd for the decoder to join the two halves.
    return {{first, {block[0], block[1], block[2]}}, {uint8_t(first + 1), {block[3], block[4], block[5]}}};
}

void feed(SlowDataDecoder& decoder, const std::vector<Frame>& frames)
{
    for (const Frame& frame : frames) {
        uint8_t sent[SLOW_DATA_LENGTH];
        // The sync bytes go out unscrambled; the other frames are XORed with the same three bytes
        // each time.
        for (size_t i = 0; i < SLOW_DATA_LENGTH; ++i)
            sent[i] = frame.number == 0 ? frame.plain[i] : uint8_t(frame.plain[i] ^ SCRAMBLE_BYTES[i]);
        decoder.addFrame(frame.number, sent);
    }
}

std::vector<Frame> without(std::vector<Frame> frames, uint8_t number)
{
    // Erases by position, so frames must still start at number 0 without gaps. Taking out 4 breaks
    // the block of frames 3 and 4, which holds characters 5 to 9.
    frames.erase(frames.begin() + number);
    return frames;
}

TEST(SlowDataDecoder, PutsTheMessageTogetherFromItsFourPartsAndCountsOtherBlocks)
{
    struct Case {
        std::string name;
        std::vector<Frame> frames;
        bool hasMessage;
        std::string message;
        std::map<uint8_t, size_t> others;
    };
    std::vector<Frame> twice = textSuperframe("TWICE");
    const std::vector<Frame> again = textSuperframe("NET TONIGHT 20:00");
    twice.insert(twice.end(), again.begin(), again.end());
    std::vector<Frame> withGps = textSuperframe("HELLO");
    const std::vector<Frame> gps = blockFrames(9, {0x35, '$', 'G', 'P', 'G', 'G'});
    // Frames 1 to 8 carry the four text parts, so 9 and 10 are the first block after them and the
    // message stays whole. Its first byte 0x35 is counted under 0x30, without the low four bits.
    std::copy(gps.begin(), gps.end(), withGps.begin() + 9);
    // The low four bits of 0x41 name part 1, so the five letters land at positions 5 to 9 and the
    // rest stays spaces.
    const std::vector<Frame> odd = blockFrames(5, {0x41, 'A', 'B', 'C', 'D', 'E'});
    const std::vector<Frame> oddPart = {odd[0], odd[1]};
    // Frame 5 opens the block of 5 and 6, frame 8 closes that of 7 and 8: neither block is
    // complete, so no text may appear.
    const std::vector<Frame> halves = {{5, {0x41, 'A', 'B'}}, {8, {'C', 'D', 'E'}}};
    const std::vector<Case> cases = {
        {"a whole message", textSuperframe("HELLO FROM SKERRIN 1"), true, "HELLO FROM SKERRIN 1", {}},
        {"a short message is filled with spaces", textSuperframe("CQ"), true, "CQ                  ", {}},
        {"Latin-1 bytes as they came",
         textSuperframe(wxString::FromUTF8("h\xC3\xA9llo")),
         true,
         "h\xE9llo               ",
         {}},
        {"the later superframe's parts replace the earlier", twice, true, "NET TONIGHT 20:00   ", {}},
        {"a GPS block among filler", withGps, true, "HELLO               ", {{0x30, 1}}},
        {"a frame of part 1 lost",
         without(textSuperframe("ABCDEFGHIJKLMNOPQRST"), 4),
         false,
         "ABCDE     KLMNOPQRST",
         {}},
        {"one part alone", oddPart, false, "     ABCDE          ", {}},
        {"halves of two different blocks", halves, false, std::string(20, ' '), {}},
        {"nothing", {}, false, std::string(20, ' '), {}},
    };
    for (const Case& row : cases) {
        SlowDataDecoder decoder;
        feed(decoder, row.frames);
        EXPECT_EQ(decoder.hasMessage(), row.hasMessage) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        EXPECT_EQ(decoder.otherBlocks(), row.others) << row.name;
    }
}

} // namespace
