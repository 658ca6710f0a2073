#include "slow_data/slow_data_decoder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "slow_data/slow_data_encoder.h"

namespace dstar {

namespace {

// A frame's number and its slow-data bytes as sent.
struct Frame {
    uint8_t number;
    std::array<uint8_t, SLOW_DATA_LENGTH> sent;
};

// The superframe that skerrin sends for text, from the encoder.
std::vector<Frame> textSuperframe(const wxString& text)
{
    SlowDataEncoder encoder;
    encoder.setText(text);
    std::vector<Frame> frames;
    for (uint8_t number = 0; number <= 20; ++number) {
        Frame frame{number, {}};
        encoder.slowDataOfFrame(number, frame.sent.data());
        frames.push_back(frame);
    }
    return frames;
}

// A block of six bytes, scrambled, as the two frames that carry it.
std::vector<Frame> blockFrames(uint8_t first, const std::array<uint8_t, 6>& block)
{
    std::vector<Frame> frames = {{first, {block[0], block[1], block[2]}},
                                 {uint8_t(first + 1), {block[3], block[4], block[5]}}};
    for (Frame& frame : frames)
        scrambleSlowData(frame.sent.data());
    return frames;
}

void feed(SlowDataDecoder& decoder, const std::vector<Frame>& frames)
{
    for (const Frame& frame : frames) {
        uint8_t sent[SLOW_DATA_LENGTH];
        std::copy(frame.sent.begin(), frame.sent.end(), sent);
        decoder.addFrame(frame.number, sent);
    }
}

std::vector<Frame> without(std::vector<Frame> frames, uint8_t number)
{
    frames.erase(frames.begin() + number);
    return frames;
}

TEST(SlowData, DecodingGivesBackWhatWasEncoded)
{
    struct Case {
        std::string name;
        wxString text;
        std::string message; // the 20 bytes decoded
    };
    const std::vector<Case> cases = {
        {"a whole message", "HELLO FROM SKERRIN 1", "HELLO FROM SKERRIN 1"},
        {"a short message is filled with spaces", "CQ", "CQ                  "},
        {"a long message is cut to 20", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"an empty message", "", std::string(20, ' ')},
        {"case and underscores unchanged", "hello_World", "hello_World         "},
        {"Latin-1 bytes as they came", wxString::FromUTF8("h\xC3\xA9llo"), "h\xE9llo               "},
        {"the low 8 bits of wider characters", wxString::FromUTF8("\xE2\x82\xAC"), "\xAC                   "},
    };
    for (const Case& row : cases) {
        SlowDataDecoder decoder;
        feed(decoder, textSuperframe(row.text));
        EXPECT_TRUE(decoder.hasMessage()) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        EXPECT_TRUE(decoder.otherBlocks().empty()) << row.name << ": the filler was counted";
    }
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
    std::copy(gps.begin(), gps.end(), withGps.begin() + 9);
    const std::vector<Frame> odd = blockFrames(5, {0x41, 'A', 'B', 'C', 'D', 'E'});
    const std::vector<Frame> oddPart = {odd[0], odd[1]};
    const std::vector<Frame> halves = {blockFrames(5, {0x41, 'A', 'B', 0, 0, 0})[0],
                                       blockFrames(7, {0, 0, 0, 'C', 'D', 'E'})[1]};
    const std::vector<Case> cases = {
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

} // namespace dstar
