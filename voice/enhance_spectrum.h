#ifndef VOICE_ENHANCE_SPECTRUM_H
#define VOICE_ENHANCE_SPECTRUM_H

// The decoder's enhancement of a frame's spectrum, which the encoder undoes in
// advance: both stand on it.

#include "voice/ambe_codec.h"

namespace dstar {

// The amplitudes [1] .. [harmonics] made sharper at the formants and softer
// between them, with the frame's energy kept; `enhanced` may be `amplitudes`.
void enhanceSpectrum(double f0Hz, int harmonics, const PerHarmonic<double>& amplitudes,
                     PerHarmonic<double>* enhanced);

} // namespace dstar

#endif
