#ifndef VOICE_VOICE_SYNTHESIS_H
#define VOICE_VOICE_SYNTHESIS_H

// Speech from a stream of frames' parameters, 160 samples a frame: voiced
// harmonics as sines whose phase runs on across frames, unvoiced bands as noise
// shaped to their amplitudes, and each frame's change from the previous
// frame's parameters made in a 10 ms crossfade in its middle.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voice/ambe_codec.h"
#include "voice/fft.h"
#include "voice/voice_parameters.h"

namespace dstar {

class VoiceSynthesis {
public:
    VoiceSynthesis();

    // As at the start of a stream: the last frame silent, the phases spread.
    void reset();

    // The frame's samples (full scale of the codec's amplitudes, not yet of
    // 16 bits): the crossfade from the last frame's parameters to these, whose
    // amplitudes are used as they are (enhanced or not).
    void synthesize(const VoiceParameters& parameters, float* samples);

private:
    void addVoiced(const VoiceParameters& now, double w0, int count, float* samples);
    void addUnvoiced(const VoiceParameters& now, double w0, int count, float* samples);
    double nextUniform();

    VoiceParameters last_;
    double lastW0_ = 0; // radians a sample
    int lastCount_ = 0; // its harmonics, at most AMBE_MAX_HARMONICS
    PerHarmonic<double> phase_{};
    std::array<float, VOICE_FRAME_SAMPLES> noiseTail_{}; // the last frame's noise, fading out
    uint32_t random_ = 0;
    Fft fft_;
};

} // namespace dstar

#endif
