#ifndef TESTING_DAMAGED_VOICE_H
#define TESTING_DAMAGED_VOICE_H

#include <cstddef>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

// The voice bytes of the silence frame with the given bits flipped: bit i of
// the frame, in the order D-STAR sends them, is bit i % 8 of byte i / 8, the
// least significant first.
Bytes silenceWithFlippedBits(const std::vector<size_t>& bits);

// Voice bytes for the fuzzers' seeds that lead a decoder through its paths:
// clean frames, frames with a few bits flipped in each error-correction word,
// a run of frames too damaged to trust (repeated, then muted) and clean again.
std::vector<Bytes> damagedVoiceRun();

} // namespace dstar

#endif
