#ifndef VOICE_AMBE_TABLES_H
#define VOICE_AMBE_TABLES_H

// The codebooks of AMBE 3600x2400 (data from mbelib 1.3.0, ISC licence; see
// ambe_tables.cpp), in one place for the decoder and the encoder.

#include <cstdint>

#include "voice/ambe_codec.h"

namespace dstar {

// The number of harmonics L for each pitch index b0.
extern const uint8_t AMBE_HARMONIC_COUNTS[AMBE_PITCH_LEVELS];
// For each voicing index b1, whether each of 8 bands of the spectrum is voiced.
extern const uint8_t AMBE_VOICING_BANDS[16][AMBE_VOICING_BANDS_COUNT];
// For each L, the lengths of the four blocks the L log amplitudes fall in.
extern const uint8_t AMBE_BLOCK_LENGTHS[AMBE_MAX_HARMONICS + 1][4];
// The change of the log gain for each gain index b2.
extern const float AMBE_GAIN_STEPS[64];
// The two prediction residual block average vectors (b3, b4): elements 2 to 4
// and 5 to 8 of an 8-point transform, whose element 1 is 0.
extern const float AMBE_PRBA24[512][3];
extern const float AMBE_PRBA58[128][4];
// The higher-order coefficients 3 to 6 of each of the four blocks (b5 to b8).
extern const float AMBE_HOC[4][16][4];

} // namespace dstar

#endif
