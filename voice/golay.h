#ifndef VOICE_GOLAY_H
#define VOICE_GOLAY_H

// The binary Golay code that protects the first two words of a voice frame:
// 12 data bits and 11 check bits in a 23-bit word (generator x^11 + x^10 + x^6 +
// x^5 + x^4 + x^2 + 1), and the 24-bit form with an overall parity bit. Any
// pattern of up to 3 flipped bits is corrected; the parity bit of the 24-bit
// form also tells 4 flipped bits, which the 23-bit code mistakes for 3.

#include <cstdint>

namespace dstar {

constexpr int GOLAY_DATA_BITS = 12;
constexpr int GOLAY_CHECK_BITS = 11;
constexpr int GOLAY_WORD_BITS = 23;

// The 23-bit word of 12 data bits (bits 11 to 22 of the word, the data's own
// bit 0 at bit 11) and their check bits (bits 0 to 10).
uint32_t golayEncode(uint16_t data);

// The 24-bit word: the 23-bit word shifted up by one, with bit 0 making the
// count of ones even.
uint32_t golayEncodeExtended(uint16_t data);

struct GolayDecoded {
    uint16_t data = 0;         // the corrected data bits
    int correctedBits = 0;     // bits flipped back, data and check bits alike
    int correctedDataBits = 0; // of those, the data bits
    bool suspect = false;      // the 24-bit form's parity says 4 or more flips
};

// Decodes a 23-bit word (bits above 22 are ignored). With more than 3 flipped
// bits it "corrects" to the nearest code word, which may be wrong.
GolayDecoded golayDecode(uint32_t word);

// Decodes a 24-bit word as golayEncodeExtended makes it: a flipped parity bit
// counts as a corrected bit; `suspect` when the parity disagrees with a
// 3-bit correction.
GolayDecoded golayDecodeExtended(uint32_t word);

} // namespace dstar

#endif
