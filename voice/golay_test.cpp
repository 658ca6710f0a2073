/*
 * Encodes words, flips chosen bits and checks what the decoders return, for the 23-bit code and
 * for the 24-bit form with its parity bit. The minimum distance is tested as well, since the
 * correction of three flips rests on it.
 */
#include "voice/golay.h"

#include <gtest/gtest.h>
#include <vector>

namespace dstar {

namespace {

// Flips by exclusive or, so a bit listed twice would be restored.
uint32_t flipped(uint32_t word, const std::vector<int>& bits)
{
    for (int bit : bits)
        word ^= 1u << bit;
    return word;
}

} // namespace

TEST(Golay, CodeWordsDifferInAtLeastSevenBits)
{
    // The code's minimum distance, over all words from one data bit set; with
    // linearity, the weight of every nonzero code word.
    int lightest = 23;
    // Zero is left out because its code word is all zeros, with weight 0.
    for (uint32_t data = 1; data < 4096; ++data) {
        int weight = 0;
        // Each step clears the lowest set bit, so the loop runs once for each one in the word.
        for (uint32_t word = golayEncode(static_cast<uint16_t>(data)); word != 0; word &= word - 1)
            ++weight;
        lightest = weight < lightest ? weight : lightest;
    }
    // Seven is 2 * 3 + 1: words with up to 3 flips about one code word cannot be as near to
    // another.
    EXPECT_EQ(lightest, 7);
}

TEST(Golay, CorrectsUpToThreeFlippedBitsAndCountsThem)
{
    struct Row {
        const char* name;
        uint16_t data;
        std::vector<int> flips; // bits of the 23-bit word
        int dataFlips;
    };
    // Bits 0 to 10 are check bits and 11 to 22 data bits, which gives the last column: {13, 21, 9}
    // has two data flips.
    const Row rows[] = {
        {"clean", 0xA5C, {}, 0},
        {"one check bit", 0xA5C, {0}, 0},
        {"one data bit", 0xA5C, {22}, 1},
        {"two check bits", 0x123, {3, 10}, 0},
        {"a data and a check bit", 0xFFF, {11, 5}, 1},
        {"three data bits", 0x800, {12, 17, 22}, 3},
        {"three check bits", 0x000, {0, 1, 2}, 0},
        {"two data bits, one check bit", 0x7E1, {13, 21, 9}, 2},
    };
    for (const Row& row : rows) {
        const GolayDecoded decoded = golayDecode(flipped(golayEncode(row.data), row.flips));
        EXPECT_EQ(decoded.data, row.data) << row.name;
        EXPECT_EQ(decoded.correctedBits, static_cast<int>(row.flips.size())) << row.name;
        EXPECT_EQ(decoded.correctedDataBits, row.dataFlips) << row.name;
        EXPECT_FALSE(decoded.suspect) << row.name;
    }
}

TEST(Golay, EveryPatternOfThreeFlipsInEveryPlaceIsCorrected)
{
    const uint16_t data = 0x5A3;
    const uint32_t word = golayEncode(data);
    int failures = 0;
    for (int a = 0; a < 23; ++a) {
        for (int b = a + 1; b < 23; ++b) {
            for (int c = b + 1; c < 23; ++c) {
                const GolayDecoded decoded = golayDecode(flipped(word, {a, b, c}));
                // Adds 1 for a failing pattern, so the 1771 combinations end in a single
                // expectation.
                failures += decoded.data != data || decoded.correctedBits != 3;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Golay, TheExtendedWordCountsItsParityBitAndTellsFourFlips)
{
    struct Row {
        const char* name;
        std::vector<int> flips; // bits of the 24-bit word, 0 the parity bit
        int corrected;
        bool suspect;
    };
    // Bit n of the 23-bit word sits at n + 1 here. With {0, 4, 20} the inner decoder corrects 2,
    // the odd parity disagrees, and the count becomes 3. With four flips in the 23-bit word it
    // "corrects" 3 while the parity is even, which marks the word suspect.
    const Row rows[] = {
        {"clean", {}, 0, false},
        {"the parity bit", {0}, 1, false},
        {"the parity bit and two more", {0, 4, 20}, 3, false},
        {"three in the 23-bit word", {1, 12, 23}, 3, false},
        {"four in the 23-bit word", {1, 2, 12, 23}, 3, true},
        {"three and the parity bit", {0, 2, 12, 23}, 3, true},
    };
    const uint16_t data = 0xC3A;
    for (const Row& row : rows) {
        const GolayDecoded decoded = golayDecodeExtended(flipped(golayEncodeExtended(data), row.flips));
        EXPECT_EQ(decoded.correctedBits, row.corrected) << row.name;
        EXPECT_EQ(decoded.suspect, row.suspect) << row.name;
        // A suspect word's data is not compared: after four flips in the 23-bit word the decoder
        // has settled on another code word.
        if (!row.suspect) {
            EXPECT_EQ(decoded.data, data) << row.name;
        }
    }
}

TEST(Golay, TheExtendedWordHasEvenParity)
{
    // Data 1 encodes to 0xC75, which has 7 ones, so the parity bit is set and the total is 8.
    for (uint32_t data : {0x000u, 0x001u, 0x800u, 0xFFFu, 0x9A5u}) {
        int ones = 0;
        for (uint32_t word = golayEncodeExtended(static_cast<uint16_t>(data)); word != 0; word &= word - 1)
            ++ones;
        EXPECT_EQ(ones % 2, 0) << std::hex << data;
    }
}

} // namespace dstar
