#ifndef VOICE_AMPLITUDE_QUANTISER_H
#define VOICE_AMPLITUDE_QUANTISER_H

// Chooses the gain and spectral indices (b2 to b8) of a frame whose pitch and
// voicing are chosen, by what the decoder will rebuild from them: the target
// less the decoder's own prediction from the previous frame, the gain to its
// mean, the codebooks to its shape, and the finalists rebuilt and compared.

#include <array>
#include <cstddef>
#include <utility>

#include "voice/ambe_codec.h"
#include "voice/voice_parameters.h"

namespace dstar {

struct AmplitudeChoice {
    AmbeIndices indices;     // the frame's, all of them
    VoiceParameters rebuilt; // what the decoder makes of them
    SpectralMemory memory;   // and leaves for the next frame
    double error = 0;        // the sum of squares of rebuilt less target log amplitudes
};

class AmplitudeQuantiser {
public:
    AmplitudeQuantiser();

    // `target[l]` is the wanted log amplitude of harmonic l, as the decoder's
    // memory holds it (base 2, before the unvoiced bands' scaling), for the L
    // of `indices.pitch`; `indices` has its pitch (0 to AMBE_PITCH_LEVELS - 1)
    // and voicing set. The peak of the decoded frame, by its amplitudes, is
    // kept within `amplitudeLimit`, by the gain. Allocates nothing. A pitch
    // outside that range gives `indices` as they are and `previous` again.
    AmplitudeChoice choose(const PerHarmonic<double>& target, const SpectralMemory& previous,
                           AmbeIndices indices, double amplitudeLimit);

private:
    static constexpr size_t PRBA24_ROWS = 512;
    static constexpr size_t PRBA58_ROWS = 128;
    static constexpr size_t PRBA24_KEPT = 24; // rows of the first PRBA book searched further

    // What each PRBA codebook row puts into the first two transform
    // coefficients of each of the four blocks.
    std::array<PrbaBlockStarts, PRBA24_ROWS> prba24_;
    std::array<PrbaBlockStarts, PRBA58_ROWS> prba58_;
    // The search's candidates, kept here so that a frame allocates nothing.
    std::array<std::pair<double, int>, PRBA24_ROWS> firstRows_;
    std::array<std::pair<double, std::pair<int, int>>, PRBA24_KEPT * PRBA58_ROWS> pairs_;
};

} // namespace dstar

#endif
