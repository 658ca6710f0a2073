// Speech from a stream of frames' parameters, 160 samples a frame: voiced
// harmonics as sines whose phase runs on across frames, unvoiced bands as noise
// shaped to their amplitudes, and each frame's change from the previous
// frame's parameters made in a 10 ms crossfade in its middle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "voice/ambe_tables.h"
#include "voice/inverse_fft.h"
#include "voice/voice_parameters.h"

namespace dstar {

constexpr size_t SYNTHESIS_FRAME_SAMPLES = 160;

// The amplitudes made sharper at the formants and softer between them, with
// the frame's energy kept; amplitudes in and out may be the same array.
void enhanceSpectrum(double f0Hz, int harmonics, const double* amplitudes, double* enhanced);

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
    struct Harmonics {
        double w0 = 0; // radians a sample
        int count = 0;
        std::array<double, AMBE_MAX_HARMONICS + 1> amplitude{}; // [1] .. [count]
        std::array<bool, AMBE_MAX_HARMONICS + 1> voiced{};
    };

    void addVoiced(const Harmonics& now, float* samples);
    void addUnvoiced(const Harmonics& now, float* samples);
    double nextUniform();

    Harmonics last_;
    std::array<double, AMBE_MAX_HARMONICS + 1> phase_{};
    std::array<float, SYNTHESIS_FRAME_SAMPLES> noiseTail_{}; // the last frame's noise, fading out
    uint32_t random_ = 0;
    InverseFft fft_;
};

} // namespace dstar
