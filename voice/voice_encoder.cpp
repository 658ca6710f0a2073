#include "voice/voice_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "voice/ambe_frame.h"
#include "voice/ambe_tables.h"
#include "voice/amplitude_quantiser.h"
#include "voice/enhance_spectrum.h"
#include "voice/harmonic_analysis.h"
#include "voice/level_control.h"
#include "voice/pi.h"
#include "voice/pitch_tracker.h"
#include "voice/voice_parameters.h"
#include "voice/voicing_classifier.h"

namespace dstar {

namespace {

// The samples kept: six frames. New samples come in at the end; the pitch
// candidates are taken about the middle of the frame before the newest, and the
// tracker decides the frame two before that, which is then encoded: a delay
// of three frames.
constexpr size_t HISTORY = 6 * VOICE_FRAME_SAMPLES;
constexpr size_t CANDIDATE_CENTRE = HISTORY - VOICE_FRAME_SAMPLES - VOICE_FRAME_SAMPLES / 2;
constexpr size_t ENCODED_CENTRE = CANDIDATE_CENTRE - PitchTracker::LOOKAHEAD * VOICE_FRAME_SAMPLES;
// The level control hears the newest frame, as many frames ahead of the one
// encoded as it expects.
static_assert(HISTORY - (ENCODED_CENTRE + VOICE_FRAME_SAMPLES / 2) == LEVEL_LOOKAHEAD * VOICE_FRAME_SAMPLES,
              "the level control's look-ahead");
// A silent frame: every band unvoiced at a fundamental of 250 Hz (a period of
// 32 samples), its amplitudes the least the gain and the codebooks give.
constexpr float SILENT_PERIOD = 32.0f;
constexpr double SILENT_LOG2_AMPLITUDE = -30.0;

// The decoder's output is the sum of its harmonics' amplitudes times
// OUTPUT_SCALE over full scale (the reference decoder's default gain).
constexpr double OUTPUT_SCALE = OUTPUT_GAIN / 32768.0;
// The mean square of an unvoiced harmonic's noise, as a multiple of its
// amplitude's square (a voiced harmonic's sine has a half): the project's
// decoder's. (mbelib's noise, which the encoder once modelled with 2.46, came
// out 1 to 5 points less intelligible through both decoders on the speech
// benchmark.)
constexpr double UNVOICED_POWER = UNVOICED_NOISE_POWER;
// The most the amplitudes of one frame may add to: the decoder's peak.
constexpr double AMPLITUDE_LIMIT = 0.85 / OUTPUT_SCALE;
// A band is voiced when the harmonic lines leave less of its energy than this,
// per 1 kHz region from the lowest.
// (Measured at a fundamental refined beyond the pitch index's steps; set by
// the speech benchmark, whose recognition through the reference decoder
// changed little between these and 0.6 or 0.8 throughout.)
constexpr float VOICED_NOISE[4] = {0.70f, 0.65f, 0.60f, 0.55f};
// Voicing index bits of the region 3 to 4 kHz, sent voiced in every frame but
// a pause at the noise floor. mbelib makes each unvoiced harmonic above 2.7 kHz
// with a random term that grows with its amplitude and its height, loud in
// fricatives; harmonic lines there carry the band's envelope without it. On
// the speech benchmark, unvoiced there as measured it lost mbelib's decoding
// 13 to 21 points, and the project's decoder (with the chip's synthesis) 3
// points of the grammar's and 0.25 dB of spectral distance.
constexpr int TOP_REGION_VOICED = 1;
// Rounds of the correction for the decoder's sharpening of the spectrum.
constexpr int ENHANCEMENT_PASSES = 3;
// The search for the fundamental about the tracker's: steps of a fraction.
constexpr int REFINE_STEPS = 8;
constexpr double REFINE_STEP = 0.0025;
constexpr double REFINE_TOP = 0.375;   // 3 kHz
constexpr double VOICING_TOP = 0.4875; // 3.9 kHz: the harmonics whose voicing is measured

// A second-order filter section, direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    float step(float x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return float(y);
    }
};

// Butterworth sections by the bilinear transform, at `hz` of 8 kHz.
Biquad butterworth(double hz, bool highPass)
{
    const double k = std::tan(PI * hz / VOICE_SAMPLE_RATE);
    const double norm = 1 / (1 + std::sqrt(2.0) * k + k * k);
    Biquad f;
    if (highPass) {
        f.b0 = norm;
        f.b1 = -2 * norm;
    } else {
        f.b0 = k * k * norm;
        f.b1 = 2 * f.b0;
    }
    f.b2 = f.b0;
    f.a1 = 2 * (k * k - 1) * norm;
    f.a2 = (1 - std::sqrt(2.0) * k + k * k) * norm;
    return f;
}

// The mean square of a frame of samples.
double meanSquare(const float* x)
{
    double square = 0;
    for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n)
        square += double(x[n]) * x[n];
    return square / VOICE_FRAME_SAMPLES;
}

// The pitch index nearest to a period.
int pitchIndexOf(float period)
{
    return std::clamp(int(std::lround(pitchIndexFor(1.0 / double(period)))), 0, 119);
}

} // namespace

class VoiceAnalysis {
public:
    VoiceAnalysis()
        : highPass_(butterworth(60, true)), lowPass_(butterworth(900, false)), speech_(HISTORY, 0.0f),
          pitchInput_(HISTORY, 0.0f)
    {
    }

    void encode(const float* samples, uint8_t* frame);

private:
    void sendSilence(uint8_t* frame);

    Biquad highPass_, lowPass_;
    std::vector<float> speech_;     // high-passed
    std::vector<float> pitchInput_; // and low-passed, for the pitch
    PitchTracker tracker_;
    HarmonicAnalysis spectrum_;
    LevelControl level_;
    VoicingClassifier voicing_;
    AmplitudeQuantiser quantiser_;
    SpectralMemory memory_ = restingMemory();
    HarmonicPowers powers_;
    PerHarmonic<double> target_{};
    PerHarmonic<double> wanted_{}, amplitudes_{},
        enhanced_{}; // heard, sent, and as the decoder sharpens them
};

// Silence is sent as a frame of speech whose amplitudes are the least the
// codec carries, never as the null frame (pitch index 124), which a chip plays
// as a voice frame of its own gain.
void VoiceAnalysis::sendSilence(uint8_t* frame)
{
    voicing_.decide(PitchDecision(), true); // a voice after it starts anew
    AmbeIndices indices;
    indices.pitch = pitchIndexOf(SILENT_PERIOD);
    indices.voicing = 0;
    for (int l = 1; l <= harmonicsOf(indices.pitch); ++l)
        target_[size_t(l)] = SILENT_LOG2_AMPLITUDE;
    const AmplitudeChoice choice = quantiser_.choose(target_, memory_, indices, AMPLITUDE_LIMIT);
    memory_ = choice.memory;
    encodeAmbeFrame(parameterBits(choice.indices), frame);
}

void VoiceAnalysis::encode(const float* samples, uint8_t* frame)
{
    std::copy(speech_.begin() + VOICE_FRAME_SAMPLES, speech_.end(), speech_.begin());
    std::copy(pitchInput_.begin() + VOICE_FRAME_SAMPLES, pitchInput_.end(), pitchInput_.begin());
    for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n) {
        // Samples beyond full scale, and those that are not numbers, clipped.
        const float x = std::isfinite(samples[n]) ? std::clamp(samples[n], -1.0f, 1.0f) : 0.0f;
        const float y = highPass_.step(x);
        speech_[HISTORY - VOICE_FRAME_SAMPLES + n] = y;
        pitchInput_[HISTORY - VOICE_FRAME_SAMPLES + n] = lowPass_.step(y);
    }
    level_.hear(meanSquare(&speech_[HISTORY - VOICE_FRAME_SAMPLES]));

    PitchDecision pitch;
    if (!tracker_.push(periodCandidates(&pitchInput_[CANDIDATE_CENTRE - PITCH_SPAN / 2]), &pitch)) {
        sendSilence(frame);
        return;
    }

    // The level of the frame itself.
    const double square = meanSquare(&speech_[ENCODED_CENTRE - VOICE_FRAME_SAMPLES / 2]);
    const float gainDb = level_.gainFor(float(square));
    if (10 * std::log10(std::max(square, 1e-30)) < SILENCE_DBFS) {
        sendSilence(frame);
        return;
    }
    const double gain = std::pow(10.0, gainDb / 10.0); // of power

    // Voiced or not by the classifier, which also finds a voice where the
    // tracker chose no period (a quiet or changing frame at a voice's edge):
    // it is then sent at the period of the frame's best periodic reading.
    const bool pause = level_.atNoiseFloor(float(square));
    const bool voiced = voicing_.decide(pitch, pause);
    const float period = voiced && !pitch.periodic ? pitch.reading.period : pitch.period;

    // The fundamental to a fraction of the pitch index's steps, by the
    // harmonic lines' fit below 3 kHz, for the voicing; the amplitudes are
    // measured at the pitch index's own harmonics, which the decoder makes.
    spectrum_.setFrame(&speech_[ENCODED_CENTRE]);
    double fine = 1.0 / period;
    {
        const double around = fine;
        float best = 1e30f;
        for (int step = -REFINE_STEPS; step <= REFINE_STEPS; ++step) {
            const double f = around * (1 + REFINE_STEP * step);
            const float misfit = spectrum_.misfit(f, int(REFINE_TOP / f));
            if (misfit < best) {
                best = misfit;
                fine = f;
            }
        }
    }
    spectrum_.measure(fine, int(VOICING_TOP / fine), &powers_);
    std::array<float, VOICING_BANDS> noise = powers_.noise, energy = powers_.energy;

    AmbeIndices indices;
    indices.pitch = pitchIndexOf(float(1.0 / fine));
    const int count = harmonicsOf(indices.pitch);
    const double f0 = fundamentalOf(indices.pitch);
    spectrum_.measure(f0, count, &powers_);

    // Voicing, per region of two bands: none in a frame that is not voiced,
    // none at the noise floor (a pause of hum or background).
    indices.voicing = 0;
    for (int region = 0; region < 4; ++region) {
        const float e0 = energy[size_t(2 * region)], e1 = energy[size_t(2 * region + 1)];
        const float share = e0 + e1 > 0
            ? (noise[size_t(2 * region)] * e0 + noise[size_t(2 * region + 1)] * e1) / (e0 + e1)
            : 1.0f;
        if (voiced && share < VOICED_NOISE[region])
            indices.voicing |= 1 << (3 - region);
    }
    if (!pause)
        indices.voicing |= TOP_REGION_VOICED;

    // The log amplitudes that give each band's power at the decoder's output.
    const double unvoicedScale = UNVOICED_SCALE / std::sqrt(2 * PI * f0);
    for (int l = 1; l <= count; ++l) {
        const bool voiced = AMBE_VOICING_BANDS[indices.voicing][harmonicBand(l, float(f0))] != 0;
        const double power = std::max(double(powers_.power[size_t(l)]) * gain, 1e-14);
        const double amplitude = voiced ? std::sqrt(2 * power) / OUTPUT_SCALE
                                        : std::sqrt(power / UNVOICED_POWER) / OUTPUT_SCALE / unvoicedScale;
        target_[size_t(l)] = std::log(amplitude) / LN2_AS_QUANTISED;
        amplitudes_[size_t(l)] = voiced ? amplitude : amplitude * unvoicedScale;
    }
    // The decoder sharpens the spectrum it rebuilds: it lowers the weaker
    // harmonics above the lowest eighth by up to half and raises the stronger,
    // keeping the energy. The target is moved the other way by as much, so
    // that what is heard is the measured spectrum, not one with its valleys
    // deepened (which the recogniser took for other sounds).
    wanted_ = amplitudes_;
    for (int pass = 0; pass < ENHANCEMENT_PASSES; ++pass) {
        enhanceSpectrum(f0 * VOICE_SAMPLE_RATE, count, amplitudes_, &enhanced_);
        for (size_t l = 1; l <= size_t(count); ++l) {
            const double correction = wanted_[l] / enhanced_[l];
            amplitudes_[l] *= correction;
            target_[l] += std::log(correction) / LN2_AS_QUANTISED;
        }
    }

    const AmplitudeChoice choice = quantiser_.choose(target_, memory_, indices, AMPLITUDE_LIMIT);
    memory_ = choice.memory;
    encodeAmbeFrame(parameterBits(choice.indices), frame);
}

// The frame encoded is centred ENCODED_CENTRE into the history, whose newest
// sample is its last: the frames that bring that sample to the centre, and one
// more for the decoder's blend of one frame into the next, so that the sound
// fades out as it would have before silence.
const size_t VoiceEncoder::LAG_FRAMES =
    (HISTORY - ENCODED_CENTRE + VOICE_FRAME_SAMPLES + VOICE_FRAME_SAMPLES - 1) / VOICE_FRAME_SAMPLES;

VoiceEncoder::VoiceEncoder() : state_(new VoiceAnalysis)
{
}

VoiceEncoder::~VoiceEncoder() = default;

void VoiceEncoder::encode(const float* samples, uint8_t* frame)
{
    state_->encode(samples, frame);
}

} // namespace dstar
