#ifndef VOICE_VOICE_SYNTHESIS_H
#define VOICE_VOICE_SYNTHESIS_H

// Speech from a stream of frames' parameters, 160 samples a frame, as DVSI's
// AMBE-3000 plays them where that is measured: voiced harmonics as sines whose
// phase runs on across frames (a voiced onset restarts it), each harmonic's
// amplitude moving from frame to frame with its fourth root linear over the
// frame, and its frequency in a 10 ms glide centred 16 samples after the
// middle of the frame; unvoiced bands as noise shaped to their amplitudes,
// crossfaded in the middle of each frame; a shelf of +2.5 dB over the upper
// band and a second-order high-pass at 100 Hz.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voice/ambe_codec.h"
#include "voice/fft.h"
#include "voice/voice_parameters.h"

namespace dstar {

// A tone to sound in place of speech: a sine of `hz` at `amplitude` (in the
// synthesis's units); no tone while the amplitude is 0.
struct VoiceTone {
    double hz = 0;
    double amplitude = 0;
};

// The samples over which a tone fades in over speech, or out under it, or
// one tone into another, from the start of the frame where it changes.
constexpr int VOICE_TONE_FADE = 80;

class VoiceSynthesis {
public:
    VoiceSynthesis();

    // As at the start of a stream: the last frame silent, the phases spread.
    void reset();

    // The frame's samples (full scale of the codec's amplitudes, not yet of
    // 16 bits): the move from the last frame's parameters to these, whose
    // amplitudes are used as they are (enhanced or not) but for the shelf.
    // While `tone` sounds, the speech made from the parameters is silent; the
    // change from speech to a tone, back or between tones is a crossfade of
    // VOICE_TONE_FADE samples.
    void synthesize(const VoiceParameters& parameters, float* samples, const VoiceTone& tone = VoiceTone());

private:
    void addVoiced(const VoiceParameters& now, double w0, int count, float* samples);
    void addUnvoiced(const VoiceParameters& now, double w0, int count, float* samples);
    void filter(float* samples);
    void mixTone(const VoiceTone& tone, float* samples);
    double nextUniform();

    VoiceParameters shelved_; // the frame's parameters after the shelf
    VoiceParameters last_;
    double lastW0_ = 0; // radians a sample
    int lastCount_ = 0; // its harmonics, at most AMBE_MAX_HARMONICS
    PerHarmonic<double> phase_{};
    std::array<float, VOICE_FRAME_SAMPLES> noiseTail_{}; // the last frame's noise, fading out
    VoiceTone lastTone_;
    double tonePhase_ = 0; // of the last frame's tone at the end of the frame
    double highPass1_ = 0; // the high-pass's state
    double highPass2_ = 0;
    uint32_t random_ = 0;
    Fft fft_;
};

} // namespace dstar

#endif
