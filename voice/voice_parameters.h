#ifndef VOICE_VOICE_PARAMETERS_H
#define VOICE_VOICE_PARAMETERS_H

// The speech parameters of a frame, rebuilt from its indices and what the
// previous frame left: a pure function, so that an encoder can check its own
// choices by rebuilding them exactly as a decoder will.

#include "voice/ambe_codec.h"
#include "voice/ambe_frame.h"
#include "voice/ambe_tables.h"

namespace dstar {

// The speech parameters that a frame's bits and the previous frame's state
// give, before any enhancement of the spectrum: the codec's harmonic model.
struct VoiceParameters {
    double f0Hz = 0;                  // the fundamental
    int harmonics = 0;                // L: the number of harmonics below 4 kHz
    PerHarmonic<bool> voiced{};       // [1] .. [L]
    PerHarmonic<double> amplitudes{}; // M1 .. ML
    double gain = 0;                  // the frame's log gain, 2 Dg[b2] - 0.09
};

// What a frame leaves for the prediction of the next: the base-2 logarithms
// of its amplitudes (before the unvoiced bands' scaling), and its log gain,
// which no later frame's gain depends on.
struct SpectralMemory {
    int harmonics = 30;
    double gain = 0;
    PerHarmonic<double> log2Amplitudes{}; // [1] .. [harmonics]
};

// The memory and parameters of a decoder at rest, where a stream starts and
// where muting returns to: L of 30 at 119.4 Hz, all unvoiced and silent.
SpectralMemory restingMemory();
VoiceParameters restingParameters();

// A pitch index of 126 marks a tone frame, which has no speech parameters.
bool isToneFrame(const AmbeIndices& indices);

// A pitch index of 125 or 127 marks a lost frame (the all-ones frame among
// them), which a decoder conceals; so does a tone frame without a tone it
// can play.
bool isLostFrame(const AmbeIndices& indices);

// The parameters of a speech frame from its indices and the previous frame's
// memory; `next` (which may be `previous`) gets this frame's. False, with
// nothing written, for the indices of a tone frame or a lost frame.
bool rebuildParameters(const AmbeIndices& indices, const SpectralMemory& previous,
                       VoiceParameters* parameters, SpectralMemory* next);

// What the two PRBA vectors put into the first two transform coefficients of
// each of the four blocks ([block][0] and [block][1]): the 8-point inverse
// transform of `prba` (element 0 being 0), two of its points a block.
struct PrbaBlockStarts {
    double c[4][2];
};
PrbaBlockStarts prbaBlockStarts(const double* prba);

} // namespace dstar

#endif
