#ifndef VOICE_AMBE_FRAME_H
#define VOICE_AMBE_FRAME_H

// The layout of a D-STAR voice frame (AMBE 3600x2400), both ways: 72 bits in
// the order they are sent, the four words C0 to C3 with their error correction
// and the scrambling of C1, the 49 parameter bits and the indices b0 to b8 that
// they hold. Pure functions: the encoder and the decoder share them.

#include <cstddef>
#include <cstdint>

namespace dstar {

constexpr int AMBE_FRAME_BITS = 72;
constexpr int AMBE_PARAMETER_BITS = 49;

// The four words as they are sent, bit k of each being its position k:
// C0 is a 24-bit Golay word (parity in bit 0), C1 a 23-bit Golay word after
// scrambling, C2 (11 bits) and C3 (14 bits) are sent unprotected.
struct AmbeFrameWords {
    uint32_t c0 = 0;
    uint32_t c1 = 0;
    uint32_t c2 = 0;
    uint32_t c3 = 0;
};

// Frame bit i is bit i % 8 of byte i / 8; the 72 bits are spread over the
// words in D-STAR's interleaved order.
AmbeFrameWords frameWords(const uint8_t* frame);
void putFrameWords(const AmbeFrameWords& words, uint8_t* frame);

// The 23 bits that scramble C1, from the 12 data bits of C0.
uint32_t c1Scrambling(uint16_t c0Data);

// The quantiser indices of a frame. The widths are those of the frame; b8's
// three bits choose the even rows of its table.
struct AmbeIndices {
    int pitch = 0;   // b0, 7 bits: the fundamental and the number of harmonics
    int voicing = 0; // b1, 4 bits: the voiced and unvoiced bands
    int gain = 0;    // b2, 6 bits: the change of the log gain
    int prba24 = 0;  // b3, 9 bits: the first of the two PRBA vectors
    int prba58 = 0;  // b4, 7 bits: the second
    int hoc[4] = {}; // b5 to b8 (4, 4, 4 and 3 bits): the higher-order coefficients
    int spare = 0;   // the one parameter bit that no parameter reads
};

// A tone frame's (b0 of 126) tone, as mbelib's notes read the format: an
// 8-bit index, whose top three bits t7-t5 are coded by parameter bits 6 to 8
// through a table (of whose eight entries five are confirmed, those of every
// index below 160), t4 by bit 9, t3-t2 by bits 42-43 and t1-t0 by bits 10-11;
// and an 8-bit volume in bits 12 to 16, 44, 45 and 17, highest first (the top
// three confirmed).
struct AmbeTone {
    int index = 0;
    int volume = 0;
};

// The 49 parameter bits as one number, the first bit sent (C0's highest data
// bit) in bit 48: C0's 12 data bits, C1's 12 data bits, C2, C3.
uint64_t parameterBits(const AmbeIndices& indices);
AmbeIndices indicesOf(uint64_t parameterBits);
// The tone a tone frame's bits hold, and a tone frame's bits (the bits no
// tone field reads 0).
AmbeTone toneOf(uint64_t parameterBits);
uint64_t parameterBits(const AmbeTone& tone);

// The frame's 72 bits for its 49 parameter bits: the error correction added,
// C1 scrambled, the bits interleaved.
void encodeAmbeFrame(uint64_t parameterBits, uint8_t* frame);

struct AmbeFrameBits {
    uint64_t parameterBits = 0;
    int correctedBits = 0;     // bits flipped back in C0 and C1, parity bit included
    int correctedC0Bits = 0;   // of those, in C0
    int correctedDataBits = 0; // of those, data bits of C0 and C1
    bool c0Suspect = false;    // C0's parity bit tells more flips than were corrected
};

// The 49 parameter bits of a received frame after error correction.
AmbeFrameBits decodeAmbeFrame(const uint8_t* frame);

} // namespace dstar

#endif
