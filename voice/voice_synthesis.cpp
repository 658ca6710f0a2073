#include "voice/voice_synthesis.h"

#include <cmath>
#include <complex>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

constexpr int N = static_cast<int>(VOICE_FRAME_SAMPLES);
// The crossfade from the last frame's parameters to the new: samples before
// FADE_START are the last frame's, those from FADE_END on the new frame's.
constexpr int FADE_START = 40;
constexpr int FADE_END = 120;
constexpr int FADE = FADE_END - FADE_START;
// The noise of a frame lasts from its fade in to the end of its fade out in the
// next frame; one inverse transform of NOISE_SIZE makes it.
constexpr int NOISE_SIZE = 256;
constexpr int PHASOR_STEPS = 1024;

struct Tables {
    std::array<double, N> fade{};    // 0 before the crossfade, rising to 1 after it
    std::array<double, N> noiseIn{}; // a frame's noise coming in, in power with noiseOut
    std::array<double, N> noiseOut{};
    double fadeSum = 0;                        // the sum of `fade` over the frame
    std::vector<std::complex<double>> phasors; // PHASOR_STEPS around the circle

    Tables()
    {
        for (int n = 0; n < N; ++n) {
            double rise = (n - FADE_START + 0.5) / FADE;
            rise = rise < 0 ? 0 : rise > 1 ? 1 : rise;
            fade[n] = rise;
            noiseIn[n] = std::sin(0.5 * PI * rise);
            noiseOut[n] = std::cos(0.5 * PI * rise);
            fadeSum += rise;
        }
        for (int k = 0; k < PHASOR_STEPS; ++k)
            phasors.push_back(std::polar(1.0, 2 * PI * k / PHASOR_STEPS));
    }
};

const Tables& tables()
{
    static const Tables built;
    return built;
}

double wrapped(double phase)
{
    return phase - 2 * PI * std::floor(phase / (2 * PI));
}

} // namespace

VoiceSynthesis::VoiceSynthesis() : fft_(NOISE_SIZE)
{
    reset();
}

void VoiceSynthesis::reset()
{
    last_ = restingParameters();
    lastW0_ = 2 * PI * last_.f0Hz / VOICE_SAMPLE_RATE;
    lastCount_ = last_.harmonics;
    // Phases spread as l squared, so that the harmonics do not all peak at once.
    for (int l = 0; l <= AMBE_MAX_HARMONICS; ++l)
        phase_[l] = wrapped(PI * l * l / AMBE_MAX_HARMONICS);
    noiseTail_.fill(0);
    random_ = 0x9E3779B9u;
}

double VoiceSynthesis::nextUniform()
{
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_ * (1.0 / 4294967296.0);
}

void VoiceSynthesis::synthesize(const VoiceParameters& parameters, float* samples)
{
    const double w0 = 2 * PI * parameters.f0Hz / VOICE_SAMPLE_RATE;
    const int count = parameters.harmonics < AMBE_MAX_HARMONICS ? parameters.harmonics : AMBE_MAX_HARMONICS;
    for (int n = 0; n < N; ++n)
        samples[n] = 0;
    addVoiced(parameters, w0, count, samples);
    addUnvoiced(parameters, w0, count, samples);
    last_ = parameters;
    lastW0_ = w0;
    lastCount_ = count;
}

void VoiceSynthesis::addVoiced(const VoiceParameters& now, double w0, int count, float* samples)
{
    const Tables& table = tables();
    const int highest = count > lastCount_ ? count : lastCount_;
    for (int l = 1; l <= AMBE_MAX_HARMONICS; ++l) {
        const bool before = l <= lastCount_;
        const bool after = l <= count;
        // A harmonic of both frames glides from the one's frequency to the
        // other's; one of a single frame keeps that frame's.
        const double from = l * (before ? lastW0_ : w0);
        const double to = l * (after ? w0 : lastW0_);
        const double start = wrapped(phase_[l]);
        phase_[l] = wrapped(start + from * (N - table.fadeSum) + to * table.fadeSum);
        const double a0 = before && last_.voiced[l] ? last_.amplitudes[l] : 0.0;
        const double a1 = after && now.voiced[l] ? now.amplitudes[l] : 0.0;
        if (l > highest || (a0 == 0 && a1 == 0))
            continue;
        // The phase by rotation: z turns by `step` a sample, and in the
        // crossfade `step` itself turns by the glide.
        std::complex<double> z = std::polar(1.0, start);
        std::complex<double> step = std::polar(1.0, from);
        int n = 0;
        for (; n < FADE_START; ++n) {
            samples[n] += static_cast<float>(a0 * z.real());
            z *= step;
        }
        const double slope = (to - from) / FADE;
        step = std::polar(1.0, from + 0.5 * slope);
        const std::complex<double> glide = std::polar(1.0, slope);
        const double rise = (a1 - a0) / FADE;
        double amplitude = a0 + 0.5 * rise;
        for (; n < FADE_END; ++n) {
            samples[n] += static_cast<float>(amplitude * z.real());
            z *= step;
            step *= glide;
            amplitude += rise;
        }
        step = std::polar(1.0, to);
        for (; n < N; ++n) {
            samples[n] += static_cast<float>(a1 * z.real());
            z *= step;
        }
    }
}

void VoiceSynthesis::addUnvoiced(const VoiceParameters& now, double w0, int count, float* samples)
{
    const Tables& table = tables();
    for (int n = 0; n < N; ++n)
        samples[n] += noiseTail_[n];
    noiseTail_.fill(0);

    std::array<std::complex<float>, NOISE_SIZE> spectrum{};
    bool any = false;
    const double binWidth = 2 * PI / NOISE_SIZE;
    for (int l = 1; l <= count; ++l) {
        if (now.voiced[l] || now.amplitudes[l] == 0)
            continue;
        int low = static_cast<int>(std::ceil((l - 0.5) * w0 / binWidth));
        int high = static_cast<int>(std::ceil((l + 0.5) * w0 / binWidth)) - 1;
        low = low < 1 ? 1 : low;
        high = high > NOISE_SIZE / 2 - 1 ? NOISE_SIZE / 2 - 1 : high;
        if (high < low)
            continue;
        // The band's power spread evenly over its bins, each at a random phase.
        const double magnitude = std::sqrt(2 * UNVOICED_NOISE_POWER / (high - low + 1)) * now.amplitudes[l];
        for (int k = low; k <= high; ++k)
            spectrum[k] = std::complex<float>(
                magnitude * table.phasors[static_cast<size_t>(nextUniform() * PHASOR_STEPS)]);
        any = true;
    }
    if (!any)
        return;
    fft_.inverse(spectrum.data());
    // The noise begins at the fade in of this frame and ends with the fade out
    // in the next.
    for (int n = FADE_START; n < N; ++n)
        samples[n] += static_cast<float>(table.noiseIn[n] * spectrum[n - FADE_START].real());
    for (int n = 0; n < FADE_END; ++n)
        noiseTail_[n] = static_cast<float>(table.noiseOut[n] * spectrum[N - FADE_START + n].real());
}

} // namespace dstar
