/*
 * Checks how GpsEncoder lays data out in blocks and how it sends them. The first test undoes the
 * scrambling, so its tables can show plain blocks, and tries lengths on both sides of a block's
 * and a superframe's end. The second compares the bytes as sent, including frames past the data.
 */
#include "slow_data/gps_encoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

namespace {

// The slow data of frames 0 to 20 of one GPS superframe as sent, descrambled again
// by the test's own pattern, frame 0 left as it came.
std::string plainSuperframe(const GpsEncoder& encoder, size_t superframe)
{
    // Written out here so that the expected bytes don't rest on the encoder's own scrambling.
    // Filler 0x66 becomes 16 29 F5 under it.
    const uint8_t pattern[3] = {0x70, 0x4F, 0x93};
    Bytes bytes;
    for (unsigned number = 0; number <= 20; ++number) {
        uint8_t three[3];
        encoder.slowDataOfFrame(superframe, number, three);
        for (size_t i = 0; i < 3; ++i)
            bytes.push_back(number == 0 ? three[i] : static_cast<uint8_t>(three[i] ^ pattern[i]));
    }
    return hexText(bytes);
}

std::string filler(size_t blocks)
{
    // Each byte brings its own leading space, so the result can be appended straight to a row's
    // hex text.
    std::string text;
    for (size_t i = 0; i < 6 * blocks; ++i)
        text += " 66";
    return text;
}

TEST(GpsEncoder, LaysTheDataOutInGpsBlocksOfFiveBytesFromFrame1)
{
    struct Row {
        std::string name;
        std::string data;
        std::vector<std::string> superframes; // after the sync, each
    };
    // Fifty bytes make ten blocks of six, and those 60 bytes are just what frames 1 to 20 carry at
    // three each. One byte more must therefore open a second superframe, with a block counting 1.
    const std::string fifty(50, 'a');
    std::string fiftyBlocks;
    for (int i = 0; i < 10; ++i)
        fiftyBlocks += std::string(i == 0 ? "" : " ") + "35 61 61 61 61 61";
    const std::vector<Row> rows = {
        {"no data", "", {}},
        {"one byte", "$", {"31 24 66 66 66 66" + filler(9)}},
        {"a block and a part", "ABCDEFGH", {"35 41 42 43 44 45 33 46 47 48 66 66" + filler(8)}},
        {"a carriage return carried as it is",
         "$$CRC\r",
         {"35 24 24 43 52 43 31 0D 66 66 66 66" + filler(8)}},
        {"fifty bytes fill one superframe", fifty, {fiftyBlocks}},
        {"the 51st byte begins the next", fifty + "b", {fiftyBlocks, "31 62 66 66 66 66" + filler(9)}},
        {"three superframes",
         fifty + fifty + "cdefg",
         {fiftyBlocks, fiftyBlocks, "35 63 64 65 66 67" + filler(9)}},
    };
    for (const Row& row : rows) {
        const GpsEncoder encoder(row.data);
        ASSERT_EQ(encoder.superframeCount(), row.superframes.size()) << row.name;
        for (size_t k = 0; k < row.superframes.size(); ++k)
            EXPECT_EQ(plainSuperframe(encoder, k), "55 2D 16 " + row.superframes[k])
                << row.name << ", superframe " << k;
    }
}

TEST(GpsEncoder, SendsTheBlocksScrambledAndFillerBeyondItsSuperframes)
{
    const GpsEncoder encoder("ABCDEFGH");
    struct Row {
        std::string name;
        size_t superframe;
        unsigned frame;
        std::string sent;
    };
    // Eight bytes fill part of superframe 0, so superframe 1 lies beyond the data. Frame 1 is 35
    // 41 42 XOR 70 4F 93, which is 45 0E D1. Frame 22 wraps to 22 % 21 = 1, and frame 0 is the
    // sync, unscrambled, even beyond the data.
    const std::vector<Row> rows = {
        {"the sync", 0, 0, "55 2D 16"},
        {"frame 1: 35 41 42", 0, 1, "45 0E D1"},
        {"frame 2: 43 44 45", 0, 2, "33 0B D6"},
        {"frame 3: 33 46 47", 0, 3, "43 09 D4"},
        {"frame 4: 48 66 66", 0, 4, "38 29 F5"},
        {"frame 20: filler", 0, 20, "16 29 F5"},
        {"frame 22 is frame 1 of the superframe", 0, 22, "45 0E D1"},
        {"beyond the last superframe: filler", 1, 1, "16 29 F5"},
        {"beyond the last superframe: the sync", 1, 0, "55 2D 16"},
    };
    for (const Row& row : rows) {
        uint8_t three[3];
        encoder.slowDataOfFrame(row.superframe, row.frame, three);
        EXPECT_EQ(hexText(Bytes(three, three + 3)), row.sent) << row.name;
    }
}

} // namespace

} // namespace dstar
