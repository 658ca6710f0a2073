#include "voice/voice_synthesis.h"

#include <cmath>
#include <complex>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

constexpr int N = static_cast<int>(VOICE_FRAME_SAMPLES);
// The noise's crossfade from the last frame to the new: samples before
// FADE_START are the last frame's noise, those from FADE_END on the new
// frame's.
constexpr int FADE_START = 40;
constexpr int FADE_END = 120;
constexpr int FADE = FADE_END - FADE_START;
// A voiced harmonic's glide from the last frame's frequency to the new, as
// long as the noise's crossfade and centred where the chip moves the pitch,
// 16 samples after the middle of the frame.
constexpr int GLIDE_START = 56;
constexpr int GLIDE_END = GLIDE_START + FADE;
// The chip's shelf above the enhancement: +2.5 dB at the top of the band,
// half of it at SHELF_CORNER_HZ.
constexpr double SHELF_DB = 2.5;
constexpr double SHELF_CORNER_HZ = 2000;
// The chip's second-order high-pass: a Butterworth's, -3 dB at HIGH_PASS_HZ.
constexpr double HIGH_PASS_HZ = 100;
// The noise of a frame lasts from its fade in to the end of its fade out in the
// next frame; one inverse transform of NOISE_SIZE makes it.
constexpr int NOISE_SIZE = 256;
constexpr int PHASOR_STEPS = 1024;

struct Tables {
    std::array<double, N> glide{};   // 0 before a voiced harmonic's glide, rising to 1 after it
    std::array<double, N> noiseIn{}; // a frame's noise coming in, in power with noiseOut
    std::array<double, N> noiseOut{};
    double glideSum = 0;                       // the sum of `glide` over the frame
    std::vector<std::complex<double>> phasors; // PHASOR_STEPS around the circle

    Tables()
    {
        for (int n = 0; n < N; ++n) {
            double rise = (n - FADE_START + 0.5) / FADE;
            rise = rise < 0 ? 0 : rise > 1 ? 1 : rise;
            noiseIn[n] = std::sin(0.5 * PI * rise);
            noiseOut[n] = std::cos(0.5 * PI * rise);
            double glided = (n - GLIDE_START + 0.5) / FADE;
            glided = glided < 0 ? 0 : glided > 1 ? 1 : glided;
            glide[n] = glided;
            glideSum += glided;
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

// The phase of harmonic l where a stream starts and where a voiced onset
// restarts it: spread as l squared, so that the harmonics do not all peak at
// once.
double startingPhase(int l)
{
    return wrapped(PI * l * l / AMBE_MAX_HARMONICS);
}

// The shelf's gain in amplitude at f Hz: its level in dB rises as
// (f/corner)^4 / (1 + (f/corner)^4), a second order's steepness.
double shelfGain(double hz)
{
    const double x = hz / SHELF_CORNER_HZ;
    const double x4 = x * x * x * x;
    return std::pow(10.0, SHELF_DB * x4 / (1 + x4) / 20);
}

// The high-pass's coefficients, by the bilinear transform with the corner
// prewarped.
struct HighPass {
    double b0, b1, b2, a1, a2;
    HighPass()
    {
        const double k = std::tan(PI * HIGH_PASS_HZ / VOICE_SAMPLE_RATE);
        const double q = std::sqrt(0.5);
        const double norm = 1 / (1 + k / q + k * k);
        b0 = norm;
        b1 = -2 * norm;
        b2 = norm;
        a1 = 2 * (k * k - 1) * norm;
        a2 = (1 - k / q + k * k) * norm;
    }
};

const HighPass& highPass()
{
    static const HighPass filter;
    return filter;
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
    for (int l = 0; l <= AMBE_MAX_HARMONICS; ++l)
        phase_[l] = startingPhase(l);
    noiseTail_.fill(0);
    highPass1_ = 0;
    highPass2_ = 0;
    lastTone_ = VoiceTone();
    tonePhase_ = 0;
    random_ = 0x9E3779B9u;
}

void VoiceSynthesis::mixTone(const VoiceTone& tone, float* samples)
{
    const bool was = lastTone_.amplitude > 0;
    const bool is = tone.amplitude > 0;
    if (!was && !is)
        return;
    // The speech: faded out under a tone, in after one, silent between.
    for (int n = 0; n < N; ++n) {
        const double in = n < VOICE_TONE_FADE ? (n + 0.5) / VOICE_TONE_FADE : 1.0;
        samples[n] *= static_cast<float>(was ? (is ? 0.0 : in) : 1.0 - in);
    }
    // A tone of the same frequency runs on, its amplitude moving in the fade;
    // another fades out as the new one fades in from phase 0.
    const bool same = was && is && tone.hz == lastTone_.hz;
    const double oldW = 2 * PI * lastTone_.hz / VOICE_SAMPLE_RATE;
    const double newW = 2 * PI * tone.hz / VOICE_SAMPLE_RATE;
    std::complex<double> oldZ = std::polar(1.0, tonePhase_);
    std::complex<double> newZ = same ? oldZ : std::complex<double>(1.0, 0.0);
    const std::complex<double> oldStep = std::polar(1.0, oldW);
    const std::complex<double> newStep = std::polar(1.0, newW);
    const double oldAmplitude = was ? lastTone_.amplitude : 0.0;
    const double newAmplitude = is ? tone.amplitude : 0.0;
    for (int n = 0; n < N; ++n) {
        const double in = n < VOICE_TONE_FADE ? (n + 0.5) / VOICE_TONE_FADE : 1.0;
        double value;
        if (same) {
            value = (oldAmplitude + (newAmplitude - oldAmplitude) * in) * newZ.real();
        } else {
            value = newAmplitude * in * newZ.real();
            if (n < VOICE_TONE_FADE)
                value += oldAmplitude * (1 - in) * oldZ.real();
            oldZ *= oldStep;
        }
        samples[n] += static_cast<float>(value);
        newZ *= newStep;
    }
    tonePhase_ = is ? std::arg(newZ) : 0.0;
    lastTone_ = is ? tone : VoiceTone();
}

double VoiceSynthesis::nextUniform()
{
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_ * (1.0 / 4294967296.0);
}

void VoiceSynthesis::synthesize(const VoiceParameters& parameters, float* samples, const VoiceTone& tone)
{
    const double w0 = 2 * PI * parameters.f0Hz / VOICE_SAMPLE_RATE;
    const int count = parameters.harmonics < AMBE_MAX_HARMONICS ? parameters.harmonics : AMBE_MAX_HARMONICS;
    shelved_ = parameters;
    for (int l = 1; l <= count; ++l)
        shelved_.amplitudes[l] *= shelfGain(l * parameters.f0Hz);
    for (int n = 0; n < N; ++n)
        samples[n] = 0;
    addVoiced(shelved_, w0, count, samples);
    addUnvoiced(shelved_, w0, count, samples);
    filter(samples);
    mixTone(tone, samples);
    last_ = shelved_;
    lastW0_ = w0;
    lastCount_ = count;
}

void VoiceSynthesis::filter(float* samples)
{
    // Transposed direct form II, its two states kept from frame to frame.
    const HighPass& h = highPass();
    for (int n = 0; n < N; ++n) {
        const double x = samples[n];
        const double y = h.b0 * x + highPass1_;
        highPass1_ = h.b1 * x - h.a1 * y + highPass2_;
        highPass2_ = h.b2 * x - h.a2 * y;
        samples[n] = static_cast<float>(y);
    }
}

void VoiceSynthesis::addVoiced(const VoiceParameters& now, double w0, int count, float* samples)
{
    const Tables& table = tables();
    const int highest = count > lastCount_ ? count : lastCount_;
    for (int l = 1; l <= AMBE_MAX_HARMONICS; ++l) {
        const bool before = l <= lastCount_;
        const bool after = l <= count;
        const double a0 = before && last_.voiced[l] ? last_.amplitudes[l] : 0.0;
        const double a1 = after && now.voiced[l] ? now.amplitudes[l] : 0.0;
        // A harmonic voiced in both frames glides from the one's frequency to
        // the other's; one voiced in a single frame keeps that frame's. A
        // voiced onset restarts the harmonic's phase.
        const bool onset = a0 == 0 && a1 != 0;
        const double from = l * (a0 != 0 || !after ? lastW0_ : w0);
        const double to = l * (a1 != 0 || !before ? w0 : lastW0_);
        const double start = onset ? startingPhase(l) : wrapped(phase_[l]);
        phase_[l] = wrapped(start + from * (N - table.glideSum) + to * table.glideSum);
        if (l > highest || (a0 == 0 && a1 == 0))
            continue;
        // The amplitude's fourth root runs linearly over the frame, from the
        // last frame's to this one's, as the chip moves a harmonic.
        const double r0 = std::sqrt(std::sqrt(a0));
        const double rise = (std::sqrt(std::sqrt(a1)) - r0) / N;
        double root = r0;
        // The phase by rotation: z turns by `step` a sample, and in the glide
        // `step` itself turns.
        std::complex<double> z = std::polar(1.0, start);
        std::complex<double> step = std::polar(1.0, from);
        auto add = [&](int n) {
            root += rise;
            const double square = root * root;
            samples[n] += static_cast<float>(square * square * z.real());
            z *= step;
        };
        int n = 0;
        for (; n < GLIDE_START; ++n)
            add(n);
        const double slope = (to - from) / FADE;
        step = std::polar(1.0, from + 0.5 * slope);
        const std::complex<double> glide = std::polar(1.0, slope);
        for (; n < GLIDE_END; ++n) {
            add(n);
            step *= glide;
        }
        step = std::polar(1.0, to);
        for (; n < N; ++n)
            add(n);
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
