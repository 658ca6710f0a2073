/*
 * Builds coded voice frames for tests from codec indices, flips chosen bits in them, and measures
 * the level of 16-bit samples.
 */
#include "voice/voice_test_frames.h"

#include <cmath>

namespace dstar {

VoiceFrameBytes frameOf(const AmbeIndices& indices)
{
    VoiceFrameBytes frame{};
    encodeAmbeFrame(parameterBits(indices), frame.data());
    return frame;
}

AmbeIndices voicedIndices(int pitch, int gain)
{
    AmbeIndices indices;
    indices.pitch = pitch;
    indices.voicing = 15;
    indices.gain = gain;
    indices.prba24 = 471; // a spectrum that falls with frequency
    indices.prba58 = 64;
    indices.hoc[0] = 10;
    indices.hoc[1] = 8;
    indices.hoc[2] = 9;
    indices.hoc[3] = 5;
    return indices;
}

VoiceFrameBytes silenceFrame()
{
    return {0x9E, 0x8D, 0x32, 0x88, 0x26, 0x1A, 0x3F, 0x61, 0xE8};
}

// Unpacks, changes and repacks a copy, so the caller's frame stays as it was; a bit listed twice
// flips back, and any `word` but 0 means c1.
VoiceFrameBytes withFlips(const VoiceFrameBytes& frame, int word, const std::vector<int>& bits)
{
    AmbeFrameWords words = frameWords(frame.data());
    for (int bit : bits) {
        if (word == 0)
            words.c0 ^= 1u << bit;
        else
            words.c1 ^= 1u << bit;
    }
    VoiceFrameBytes flipped{};
    putFrameWords(words, flipped.data());
    return flipped;
}

double rmsDbfs(const std::vector<int16_t>& samples)
{
    double energy = 0;
    for (int16_t sample : samples)
        energy += static_cast<double>(sample) * sample;
    const double rms = samples.empty() ? 0 : std::sqrt(energy / samples.size());
    // Empty or all-zero samples give -200, since the logarithm of 0 is not finite; a constant
    // 16384 gives about -6.02.
    return rms > 0 ? 20 * std::log10(rms / 32768.0) : -200.0;
}

} // namespace dstar
