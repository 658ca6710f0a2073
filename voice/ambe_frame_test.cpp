/*
 * Checks the frame layout layer by layer: fields to parameter bits, words to bytes, and the whole
 * frame with its error correction and scrambling. Since a round trip alone would also pass with
 * two matching mistakes, known bit strings for a silence frame, single fields and tone frames pin
 * the actual positions. Random and damaged frames then cover the path through the encoder and
 * decoder.
 */
#include "voice/ambe_frame.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "testing/voice_test_frames.h"
#include "voice/ambe_codec.h"

namespace dstar {

namespace {

// Writes bit 48 first, so that character i of the text is parameter position i and a failure can
// be read against the field tables.
std::string bitText(uint64_t bits)
{
    std::string text;
    for (int i = AMBE_PARAMETER_BITS - 1; i >= 0; --i)
        text += ((bits >> i) & 1) ? '1' : '0';
    return text;
}

bool sameIndices(const AmbeIndices& a, const AmbeIndices& b)
{
    return a.pitch == b.pitch && a.voicing == b.voicing && a.gain == b.gain && a.prba24 == b.prba24 &&
        a.prba58 == b.prba58 && a.hoc[0] == b.hoc[0] && a.hoc[1] == b.hoc[1] && a.hoc[2] == b.hoc[2] &&
        a.hoc[3] == b.hoc[3] && a.spare == b.spare;
}

} // namespace

TEST(AmbeFrame, TheSilenceFrameHoldsItsKnownParameterBits)
{
    // As the reference decoder reads them (ambe-judge -p), first bit sent first.
    const VoiceFrameBytes silence = silenceFrame();
    // No corrected bits means that C0 and the unscrambled C1 are exact Golay words, which a wrong
    // sending order or mask would be unlikely to give.
    const AmbeFrameBits bits = decodeAmbeFrame(silence.data());
    EXPECT_EQ(bitText(bits.parameterBits), "1111100001010100101010100100111011110100000001010");
    EXPECT_EQ(bits.correctedBits, 0);
    EXPECT_FALSE(bits.c0Suspect);
    // And the encoder makes the very same 72 bits of them: check bits, parity,
    // scrambling and order alike.
    VoiceFrameBytes again{};
    encodeAmbeFrame(bits.parameterBits, again.data());
    EXPECT_EQ(again, silence);
}

TEST(AmbeFrame, IndicesGoToTheirBitsAndBack)
{
    struct Row {
        const char* name;
        AmbeIndices indices;
        const char* bits; // "" when only the round trip is checked
    };
    // Sets one field and leaves the others at 0, so that a bit in a wrong position shows up in the
    // text.
    auto only = [](int AmbeIndices::*field, int value) {
        AmbeIndices indices;
        indices.*field = value;
        return indices;
    };
    // The largest value of each width; together they must fill all 49 positions, which shows that
    // no position is left without a field.
    AmbeIndices highest;
    highest.pitch = 127;
    highest.voicing = 15;
    highest.gain = 63;
    highest.prba24 = 511;
    highest.prba58 = 127;
    highest.hoc[0] = highest.hoc[1] = highest.hoc[2] = 15;
    highest.hoc[3] = 7;
    highest.spare = 1;
    // Built by hand because hoc is an array, which a pointer to an int member cannot name.
    AmbeIndices hoc3;
    hoc3.hoc[3] = 7;
    const Row rows[] = {
        {"pitch in bits 0 to 5 and 48", only(&AmbeIndices::pitch, 127),
         "1111110000000000000000000000000000000000000000001"},
        {"voicing in bits 38 to 41", only(&AmbeIndices::voicing, 15),
         "0000000000000000000000000000000000000011110000000"},
        {"gain in bits 6 to 9, 42 and 43", only(&AmbeIndices::gain, 63),
         "0000001111000000000000000000000000000000001100000"},
        {"PRBA24 in bits 10 to 16, 44 and 45", only(&AmbeIndices::prba24, 511),
         "0000000000111111100000000000000000000000000011000"},
        {"PRBA58 in bits 17 to 21, 46 and 47", only(&AmbeIndices::prba58, 127),
         "0000000000000000011111000000000000000000000000110"},
        {"the spare bit 24", only(&AmbeIndices::spare, 1),
         "0000000000000000000000001000000000000000000000000"},
        {"b8 in bits 35 to 37", hoc3, "0000000000000000000000000000000000011100000000000"},
        {"every field at its highest", highest, "1111111111111111111111111111111111111111111111111"},
        {"a vowel", voicedIndices(), ""},
    };
    for (const Row& row : rows) {
        const uint64_t bits = parameterBits(row.indices);
        if (row.bits[0] != 0) {
            EXPECT_EQ(bitText(bits), row.bits) << row.name;
        }
        // Checked for all rows, those without a bit text too: the vowel has many fields set at
        // once.
        EXPECT_TRUE(sameIndices(indicesOf(bits), row.indices)) << row.name;
    }
}

// Pins the tone fields to known frames, then runs all 256 indices through the encoder, including
// those that are no playable tone: the layout carries them all the same.
TEST(AmbeFrame, ATonesIndexAndVolumeGoToTheirBitsAndBack)
{
    // Tone frames as mbelib's notes give them, their 49 parameter bits first
    // sent first, and the index and volume it reads from them.
    struct Row {
        const char* name;
        const char* bits;
        int index;
        int volume;
    };
    // The first row traced: bits 6 to 8 are 010, entry 2 of the table, so the top three index bits
    // are 1; bits 9, 42, 43, 10 and 11 are 11100, or 28; 1 x 32 + 28 = 60. The volume bits 11101,
    // 00 and 0 make 232.
    const Row rows[] = {
        {"1875 Hz", "1111110101001110100000001000000000000000001100000", 60, 232},
        {"187.5 Hz", "1111110010101110110000001000000000000000000110000", 6, 237},
        {"156.25 Hz", "1111110010011110100000001000000000000000000101000", 5, 234},
        {"156.25 Hz, quieter", "1111110010011110000000001000000000000000000101000", 5, 226},
    };
    for (const Row& row : rows) {
        // Shifting in from the left puts character 0 into bit 48, the reverse of bitText.
        uint64_t bits = 0;
        for (int i = 0; i < AMBE_PARAMETER_BITS; ++i)
            bits = bits << 1 | (row.bits[i] == '1' ? 1 : 0);
        const AmbeTone tone = toneOf(bits);
        EXPECT_EQ(tone.index, row.index) << row.name;
        EXPECT_EQ(tone.volume, row.volume) << row.name;
        // A tone frame is known by its pitch field alone, so the tone's own bits must leave
        // positions 0 to 5 and 48 untouched.
        EXPECT_EQ(indicesOf(bits).pitch, AMBE_TONE_PITCH) << row.name;
    }
    // Every index and volume back from the bits they go to.
    for (int index = 0; index < 256; ++index) {
        // The ends of the range, the lowest and the highest bit alone, and a mixed value.
        for (int volume : {0, 1, 128, 200, 255}) {
            AmbeTone tone;
            tone.index = index;
            tone.volume = volume;
            const uint64_t bits = parameterBits(tone);
            EXPECT_EQ(indicesOf(bits).pitch, AMBE_TONE_PITCH) << index;
            EXPECT_EQ(toneOf(bits).index, index) << index << " " << volume;
            EXPECT_EQ(toneOf(bits).volume, volume) << index << " " << volume;
        }
    }
}

TEST(AmbeFrame, WordsGoToTheirBytesAndBack)
{
    // A fixed seed gives the same words on each run, so a failing i can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        AmbeFrameWords words;
        // The masks are the words' widths of 24, 23, 11 and 14 bits; a bit above them has no place
        // in the frame and would not come back.
        words.c0 = random() & 0xFFFFFF;
        words.c1 = random() & 0x7FFFFF;
        words.c2 = random() & 0x7FF;
        words.c3 = random() & 0x3FFF;
        // Left uninitialised on purpose of the check: putFrameWords has to clear the nine bytes
        // itself.
        uint8_t frame[9];
        putFrameWords(words, frame);
        const AmbeFrameWords back = frameWords(frame);
        ASSERT_EQ(back.c0, words.c0) << i;
        ASSERT_EQ(back.c1, words.c1) << i;
        ASSERT_EQ(back.c2, words.c2) << i;
        ASSERT_EQ(back.c3, words.c3) << i;
    }
}

TEST(AmbeFrame, EveryParameterBitSurvivesTheFrame)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 500; ++i) {
        // Kept to 49 bits, since the encoder drops anything above bit 48 and the comparison would
        // then be of different numbers.
        const uint64_t bits = random() & ((uint64_t{1} << AMBE_PARAMETER_BITS) - 1);
        uint8_t frame[9];
        encodeAmbeFrame(bits, frame);
        const AmbeFrameBits decoded = decodeAmbeFrame(frame);
        ASSERT_EQ(bitText(decoded.parameterBits), bitText(bits)) << i;
        // An undamaged frame must need no repair; a count here would mean that the encoder's words
        // are not what the decoder takes for valid ones.
        ASSERT_EQ(decoded.correctedBits, 0) << i;
    }
}

// Three flips are the most that a 23-bit Golay word can have corrected, so the rows go up to that
// limit in either word and in both at once.
TEST(AmbeFrame, UpToThreeFlippedBitsInEachGolayWordDecodeAsTheCleanFrame)
{
    struct Row {
        const char* name;
        std::vector<int> c0Flips; // bits of C0 (0 its parity bit)
        std::vector<int> c1Flips;
        // Check bits and C0's parity bit are left out: flips at 2, 13 and 20 of C0 and 4, 12 and
        // 21 of C1 are six corrections but four data bits.
        int dataFlips; // of those, data bits: C0's bits 12 to 23, C1's bits 11 to 22
    };
    const Row rows[] = {
        {"clean", {}, {}, 0},
        {"C0 parity bit", {0}, {}, 0},
        {"C0 one data bit", {23}, {}, 1},
        {"C0 three data bits", {12, 18, 23}, {}, 3},
        {"C0 three check bits", {1, 5, 11}, {}, 0},
        {"C1 one check bit", {}, {0}, 0},
        {"C1 three data bits", {}, {11, 15, 22}, 3},
        {"three in each word", {2, 13, 20}, {4, 12, 21}, 4},
        {"C0 parity and two data bits, C1 two check bits", {0, 14, 22}, {3, 9}, 2},
    };
    // The three frames have different C0 data, all zeros and all ones among them, so C1 is
    // repaired under different scramblings.
    const uint64_t bits[] = {parameterBits(voicedIndices()), 0, (uint64_t{1} << AMBE_PARAMETER_BITS) - 1};
    for (const uint64_t clean : bits) {
        VoiceFrameBytes frame{};
        encodeAmbeFrame(clean, frame.data());
        for (const Row& row : rows) {
            // The number picks the word, 0 for C0 and 1 for C1. Flips in C0's data also test the
            // order of decoding, as C1 can be unscrambled only with the repaired data.
            const VoiceFrameBytes damaged = withFlips(withFlips(frame, 0, row.c0Flips), 1, row.c1Flips);
            const AmbeFrameBits decoded = decodeAmbeFrame(damaged.data());
            EXPECT_EQ(bitText(decoded.parameterBits), bitText(clean)) << row.name;
            // All flips count here, the parity bit's too: the last row gives 5 in total, 3 of them
            // in C0 and 2 in data bits.
            EXPECT_EQ(decoded.correctedBits, static_cast<int>(row.c0Flips.size() + row.c1Flips.size()))
                << row.name;
            EXPECT_EQ(decoded.correctedC0Bits, static_cast<int>(row.c0Flips.size())) << row.name;
            EXPECT_EQ(decoded.correctedDataBits, row.dataFlips) << row.name;
        }
    }
}

TEST(AmbeFrame, C1IsScrambledByC0sData)
{
    // The same C1 data sent after two different C0 data words differ on the
    // air; with C0 zero the scrambling is that of the sequence's seed 0.
    uint8_t a[9];
    uint8_t b[9];
    // The same C1 data with C0 data of 0 here and 1 in the next call. Equal data give equal Golay
    // words, so a difference in the sent C1 can come only from the scrambling.
    encodeAmbeFrame(uint64_t{0x5A5} << 25, a);
    encodeAmbeFrame((uint64_t{0x5A5} << 25) | (uint64_t{1} << 37), b);
    EXPECT_NE(frameWords(a).c1, frameWords(b).c1);
    EXPECT_NE(c1Scrambling(0), c1Scrambling(1));
    // The mask must stay within C1's 23 bits, or the XOR would set bits that the word does not
    // have.
    EXPECT_EQ(c1Scrambling(0x123) >> 23, 0u);
}

} // namespace dstar
