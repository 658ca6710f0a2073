/*
 * Packs and unpacks a 72-bit voice frame in two layers. Encoding goes from indices or a tone to 49
 * parameter bits, splits these into four words, adds Golay check bits to the first two, scrambles
 * C1 and interleaves the result; decoding runs the same path backwards. The layers meet in one
 * 64-bit number whose bit 48 is position 0, and the field tables and the sending order serve both
 * directions, so a change to a table moves both together.
 */
#include "voice/ambe_frame.h"

#include "voice/ambe_codec.h"

#include "voice/golay.h"

namespace dstar {

namespace {

// Where each of the 72 bits, in the order sent, goes: the word (0 for C0 to 3
// for C3) and the bit of that word. The order is D-STAR's, as DSD's table of
// it gives it (ISC licence: Copyright (C) 2010 DSD Author).
struct BitPlace {
    uint8_t word;
    uint8_t bit;
};
// Entry i is the place of frame bit i: the first bit sent is bit 10 of C0. Each of the 72 places
// occurs once (24 + 23 + 11 + 14), which makes the two word functions inverses of each other.
constexpr BitPlace SENT_ORDER[AMBE_FRAME_BITS] = {
    {0, 10}, {0, 22}, {3, 11}, {2, 9},  {1, 10}, {1, 22}, {0, 11}, {0, 23}, {1, 8}, {1, 20}, {0, 9}, {0, 21},
    {3, 10}, {2, 8},  {1, 9},  {1, 21}, {3, 8},  {2, 6},  {1, 7},  {1, 19}, {0, 8}, {0, 20}, {3, 9}, {2, 7},
    {0, 6},  {0, 18}, {3, 7},  {2, 5},  {1, 6},  {1, 18}, {0, 7},  {0, 19}, {1, 4}, {1, 16}, {0, 5}, {0, 17},
    {3, 6},  {2, 4},  {1, 5},  {1, 17}, {3, 4},  {2, 2},  {1, 3},  {1, 15}, {0, 4}, {0, 16}, {3, 5}, {2, 3},
    {0, 2},  {0, 14}, {3, 3},  {2, 1},  {1, 2},  {1, 14}, {0, 3},  {0, 15}, {1, 0}, {1, 12}, {0, 1}, {0, 13},
    {3, 2},  {2, 0},  {1, 1},  {1, 13}, {3, 0},  {3, 12}, {2, 10}, {1, 11}, {0, 0}, {0, 12}, {3, 1}, {3, 13},
};

// The fields of the 49 parameter bits, by the positions of their bits (0 the
// first sent), the field's highest bit first.
struct Field {
    // Only the first `width` positions count; the rest of the array is zero filler, and 0 is
    // itself a real position, so loops must stop at the width.
    int width;
    int positions[9];
};
// The six high bits travel in C0's corrected data, the lowest one at the very end of unprotected
// C3.
constexpr Field PITCH = {7, {0, 1, 2, 3, 4, 5, 48}};
constexpr Field VOICING = {4, {38, 39, 40, 41}};
constexpr Field GAIN = {6, {6, 7, 8, 9, 42, 43}};
constexpr Field PRBA24 = {9, {10, 11, 12, 13, 14, 15, 16, 44, 45}};
constexpr Field PRBA58 = {7, {17, 18, 19, 20, 21, 46, 47}};
constexpr Field HOC[4] = {
    {4, {22, 23, 25, 26}}, {4, {27, 28, 29, 30}}, {4, {31, 32, 33, 34}}, {3, {35, 36, 37}}};
constexpr Field SPARE = {1, {24}};
// A tone frame's fields.
constexpr Field TONE_HIGH = {3, {6, 7, 8}};
constexpr Field TONE_LOW = {5, {9, 42, 43, 10, 11}};
// The lowest volume bit is position 17, after 44 and 45, so the list must not be sorted.
constexpr Field TONE_VOLUME = {8, {12, 13, 14, 15, 16, 44, 45, 17}};
// t7-t5 of the tone's index for each value of TONE_HIGH's bits.
constexpr int TONE_HIGH_OF[8] = {4, 0, 1, 2, 3, 7, 6, 5};

// Position 0 becomes bit 48 and position 48 becomes bit 0.
uint64_t bitAt(int position)
{
    return uint64_t{1} << (AMBE_PARAMETER_BITS - 1 - position);
}

// Sets bits but clears none, so the number has to start at 0. Bits of the value above the field's
// width are dropped. For a pitch of 126, 1111110 in binary, positions 0 to 5 are set and 48 stays
// 0.
void put(const Field& field, int value, uint64_t* bits)
{
    for (int i = 0; i < field.width; ++i) {
        if ((value >> (field.width - 1 - i)) & 1)
            *bits |= bitAt(field.positions[i]);
    }
}

int take(const Field& field, uint64_t bits)
{
    int value = 0;
    for (int i = 0; i < field.width; ++i)
        value = (value << 1) | ((bits & bitAt(field.positions[i])) != 0 ? 1 : 0);
    return value;
}

// With 12 data bits each in C0 and C1 these make up the 49; the shifts by 25 (11 + 14) and 37 in
// the encoder and decoder follow from them.
constexpr int C2_BITS = 11;
constexpr int C3_BITS = 14;

} // namespace

AmbeFrameWords frameWords(const uint8_t* frame)
{
    uint32_t words[4] = {};
    for (int i = 0; i < AMBE_FRAME_BITS; ++i) {
        const uint32_t bit = (frame[i / 8] >> (i % 8)) & 1;
        words[SENT_ORDER[i].word] |= bit << SENT_ORDER[i].bit;
    }
    AmbeFrameWords result;
    result.c0 = words[0];
    result.c1 = words[1];
    result.c2 = words[2];
    result.c3 = words[3];
    return result;
}

void putFrameWords(const AmbeFrameWords& words, uint8_t* frame)
{
    const uint32_t source[4] = {words.c0, words.c1, words.c2, words.c3};
    // The loop below only ORs bits in, so whatever the buffer held must go first.
    for (int byte = 0; byte < AMBE_FRAME_BITS / 8; ++byte)
        frame[byte] = 0;
    for (int i = 0; i < AMBE_FRAME_BITS; ++i) {
        const uint32_t bit = (source[SENT_ORDER[i].word] >> SENT_ORDER[i].bit) & 1;
        frame[i / 8] = static_cast<uint8_t>(frame[i / 8] | (bit << (i % 8)));
    }
}

uint32_t c1Scrambling(uint16_t c0Data)
{
    // A linear congruential sequence seeded from C0's data; the top bit of each
    // of its next 23 values scrambles C1, from C1's highest bit down.
    uint32_t state = 16u * (c0Data & 0xFFFu);
    uint32_t mask = 0;
    for (int bit = GOLAY_WORD_BITS - 1; bit >= 0; --bit) {
        // The mask keeps the state to 16 bits. From a seed of 0 the first values are 13849 and
        // 50430, whose top bits 0 and 1 go to bits 22 and 21 of the scrambling.
        state = (173u * state + 13849u) & 0xFFFFu;
        mask |= (state >> 15) << bit;
    }
    return mask;
}

// The ten fields cover all 49 positions without overlap, so the order of the calls does not matter
// and indicesOf gets back any value that fits its field.
uint64_t parameterBits(const AmbeIndices& indices)
{
    uint64_t bits = 0;
    put(PITCH, indices.pitch, &bits);
    put(VOICING, indices.voicing, &bits);
    put(GAIN, indices.gain, &bits);
    put(PRBA24, indices.prba24, &bits);
    put(PRBA58, indices.prba58, &bits);
    for (int i = 0; i < 4; ++i)
        put(HOC[i], indices.hoc[i], &bits);
    put(SPARE, indices.spare, &bits);
    return bits;
}

AmbeIndices indicesOf(uint64_t bits)
{
    AmbeIndices indices;
    indices.pitch = take(PITCH, bits);
    indices.voicing = take(VOICING, bits);
    indices.gain = take(GAIN, bits);
    indices.prba24 = take(PRBA24, bits);
    indices.prba58 = take(PRBA58, bits);
    for (int i = 0; i < 4; ++i)
        indices.hoc[i] = take(HOC[i], bits);
    indices.spare = take(SPARE, bits);
    return indices;
}

AmbeTone toneOf(uint64_t bits)
{
    AmbeTone tone;
    tone.index = TONE_HIGH_OF[take(TONE_HIGH, bits)] << 5 | take(TONE_LOW, bits);
    tone.volume = take(TONE_VOLUME, bits);
    return tone;
}

uint64_t parameterBits(const AmbeTone& tone)
{
    uint64_t bits = 0;
    put(PITCH, AMBE_TONE_PITCH, &bits);
    int high = 0;
    // The table holds each of 0 to 7 once and the index is masked to three bits, so the search
    // ends within the table.
    while (TONE_HIGH_OF[high] != ((tone.index >> 5) & 7))
        ++high;
    put(TONE_HIGH, high, &bits);
    put(TONE_LOW, tone.index & 31, &bits);
    put(TONE_VOLUME, tone.volume & 255, &bits);
    return bits;
}

void encodeAmbeFrame(uint64_t bits, uint8_t* frame)
{
    const auto c0Data = static_cast<uint16_t>((bits >> 37) & 0xFFF);
    const auto c1Data = static_cast<uint16_t>((bits >> 25) & 0xFFF);
    AmbeFrameWords words;
    words.c0 = golayEncodeExtended(c0Data);
    // Scrambling goes over the finished Golay word, check bits included, and is an XOR, so the
    // decoder undoes it with the same mask.
    words.c1 = golayEncode(c1Data) ^ c1Scrambling(c0Data);
    words.c2 = static_cast<uint32_t>((bits >> C3_BITS) & ((1u << C2_BITS) - 1));
    words.c3 = static_cast<uint32_t>(bits & ((1u << C3_BITS) - 1));
    putFrameWords(words, frame);
}

AmbeFrameBits decodeAmbeFrame(const uint8_t* frame)
{
    const AmbeFrameWords words = frameWords(frame);
    // C0 has to be decoded first: its corrected data seed the mask for C1. With the raw data, one
    // flipped data bit in C0 would unscramble C1 with the wrong mask.
    const GolayDecoded c0 = golayDecodeExtended(words.c0);
    const GolayDecoded c1 = golayDecode(words.c1 ^ c1Scrambling(c0.data));
    AmbeFrameBits result;
    // C2 and C3 go in as received, so a flip there reaches the parameters and is not in the counts
    // below. They need no masking, as frameWords fills only their low 11 and 14 bits.
    result.parameterBits =
        (uint64_t{c0.data} << 37) | (uint64_t{c1.data} << 25) | (uint64_t{words.c2} << C3_BITS) | words.c3;
    result.correctedBits = c0.correctedBits + c1.correctedBits;
    result.correctedC0Bits = c0.correctedBits;
    result.correctedDataBits = c0.correctedDataBits + c1.correctedDataBits;
    result.c0Suspect = c0.suspect;
    return result;
}

} // namespace dstar
