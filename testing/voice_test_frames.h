#ifndef TESTING_VOICE_TEST_FRAMES_H
#define TESTING_VOICE_TEST_FRAMES_H

// Voice frames for the tests, built from chosen quantiser indices through the
// encoding direction of the frame layout, and measures of the samples.

#include <array>
#include <cstdint>
#include <vector>

#include "voice/ambe_frame.h"

namespace dstar {

using VoiceFrameBytes = std::array<uint8_t, 9>;

VoiceFrameBytes frameOf(const AmbeIndices& indices);

// Indices of a steady vowel-like frame: all bands voiced, pitch index
// `pitch`, gain index `gain`, a spectrum falling with frequency.
AmbeIndices voicedIndices(int pitch = 40, int gain = 40);

// The standard silence frame, 9E 8D 32 88 26 1A 3F 61 E8.
VoiceFrameBytes silenceFrame();

// The frame with the bits of C0 (word 0) or C1 (word 1) at `bits` flipped.
VoiceFrameBytes withFlips(const VoiceFrameBytes& frame, int word, const std::vector<int>& bits);

double rmsDbfs(const std::vector<int16_t>& samples);

// Frames of every index chosen at random, tone frames among them.
std::vector<VoiceFrameBytes> randomFrames(size_t count, uint32_t seed);

// Frames that move as speech does: words of voiced syllables with a gliding
// pitch, unvoiced consonants between them, short pauses of the silence frame,
// the spectrum and the gain changing from frame to frame by small steps.
std::vector<VoiceFrameBytes> speechLikeFrames(size_t count, uint32_t seed);

// The frames of the decoder's golden file (voice/golden/): silence, speech-like
// frames clean and with correctable errors, frames of every index, tone
// frames, two data bits corrected in each word alone and in a burst, b0 of
// 125, four errors in C0, three corrections in each word, tones of 1 and
// 1.5 kHz, and a run of sustained errors long enough to mute.
std::vector<VoiceFrameBytes> goldenFrames();

} // namespace dstar

#endif
