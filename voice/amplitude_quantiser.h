// Chooses the gain and spectral indices (b2 to b8) of a frame whose pitch and
// voicing are chosen, by what the decoder will rebuild from them: the target
// less the decoder's own prediction from the previous frame, the gain to its
// mean, the codebooks to its shape, and the finalists rebuilt and compared.
#pragma once

#include <vector>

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

    // `target[l - 1]` is the wanted log amplitude of harmonic l, as the
    // decoder's memory holds it (base 2, before the unvoiced bands' scaling),
    // for the L of `indices.pitch`; `indices` has its pitch and voicing set.
    // The peak of the decoded frame, by its amplitudes, is kept within
    // `amplitudeLimit`, by the gain.
    AmplitudeChoice choose(const std::vector<double>& target, const SpectralMemory& previous,
                           AmbeIndices indices, double amplitudeLimit) const;

private:
    // What each PRBA codebook row puts into the first two transform
    // coefficients of each of the four blocks: [block][0] and [block][1].
    struct BlockStarts {
        double c[4][2];
    };
    std::vector<BlockStarts> prba24_;
    std::vector<BlockStarts> prba58_;
};

} // namespace dstar
