// The speech parameters of a frame, rebuilt from its indices and what the
// previous frame left: a pure function, so that an encoder can check its own
// choices by rebuilding them exactly as a decoder will.
#pragma once

#include <array>
#include <vector>

#include "voice/ambe_frame.h"
#include "voice/ambe_tables.h"

namespace dstar {

// The speech parameters that a frame's bits and the previous frame's state
// give, before any enhancement of the spectrum.
struct VoiceParameters {
    double f0Hz = 0;                // the fundamental
    int harmonics = 0;              // L: the number of harmonics below 4 kHz
    std::vector<bool> voiced;       // one a harmonic, [0] is the first
    std::vector<double> amplitudes; // M1 .. ML
    double gain = 0;                // the frame's log gain
};

// What a frame leaves for the prediction of the next: its log gain and the
// base-2 logarithms of its amplitudes (before the unvoiced bands' scaling).
struct SpectralMemory {
    int harmonics = 30;
    double gain = 0;
    std::array<double, AMBE_MAX_HARMONICS + 1> log2Amplitudes{}; // [1] .. [harmonics]
};

// The memory and parameters of a decoder at rest, where a stream starts and
// where muting returns to: L of 30 at 119.4 Hz, all unvoiced and silent.
SpectralMemory restingMemory();
VoiceParameters restingParameters();

// A pitch index of 126 or 127 marks a tone frame, which has no speech
// parameters.
bool isToneFrame(const AmbeIndices& indices);

// The parameters of a speech frame (not a tone frame) from its indices and the
// previous frame's memory; `next` (which may be `previous`) gets this frame's.
void rebuildParameters(const AmbeIndices& indices, const SpectralMemory& previous,
                       VoiceParameters* parameters, SpectralMemory* next);

// The fundamental of a pitch index, in cycles per sample, and its number of
// harmonics.
float fundamentalOf(int pitchIndex);
int harmonicsOf(int pitchIndex);

} // namespace dstar
