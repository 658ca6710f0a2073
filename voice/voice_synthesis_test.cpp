#include "voice/voice_synthesis.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

VoiceParameters steady(double f0Hz, int harmonics, double amplitude, bool voiced)
{
    VoiceParameters parameters;
    parameters.f0Hz = f0Hz;
    parameters.harmonics = harmonics;
    for (int l = 1; l <= harmonics; ++l) {
        parameters.voiced[l] = voiced;
        parameters.amplitudes[l] = amplitude;
    }
    return parameters;
}

// One harmonic alone, the others silent.
VoiceParameters single(double f0Hz, int harmonics, int harmonic, double amplitude)
{
    VoiceParameters parameters = steady(f0Hz, harmonics, 0, true);
    parameters.amplitudes[harmonic] = amplitude;
    return parameters;
}

std::vector<float> run(VoiceSynthesis& synthesis, const std::vector<VoiceParameters>& frames)
{
    std::vector<float> samples;
    for (const VoiceParameters& frame : frames) {
        float out[VOICE_FRAME_SAMPLES];
        synthesis.synthesize(frame, out);
        samples.insert(samples.end(), out, out + VOICE_FRAME_SAMPLES);
    }
    return samples;
}

double power(const std::vector<float>& samples, size_t from)
{
    double sum = 0;
    for (size_t n = from; n < samples.size(); ++n)
        sum += static_cast<double>(samples[n]) * samples[n];
    return sum / static_cast<double>(samples.size() - from);
}

} // namespace

TEST(VoiceSynthesis, ASteadyHarmonicIsOneSineAcrossFrames)
{
    // After the first frame's fade in, a lone harmonic must be a pure sine:
    // x[n+1] + x[n-1] = 2 cos(w) x[n] at every sample, frame boundaries included.
    struct Row {
        const char* name;
        double f0;
        int harmonic;
    };
    const Row rows[] = {{"low", 100, 1}, {"fifth of 210 Hz", 210, 5}, {"near the top", 125, 30}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const std::vector<float> x =
            run(synthesis, std::vector<VoiceParameters>(6, single(row.f0, 31, row.harmonic, 1000)));
        const double w = 2 * PI * row.f0 * row.harmonic / 8000;
        double worst = 0;
        double peak = 0;
        for (size_t n = VOICE_FRAME_SAMPLES; n + 1 < x.size(); ++n) {
            worst = std::max(worst, std::fabs(x[n + 1] + x[n - 1] - 2 * std::cos(w) * x[n]));
            peak = std::max(peak, static_cast<double>(std::fabs(x[n])));
        }
        EXPECT_LT(worst, 0.05) << row.name;
        EXPECT_LE(peak, 1000.5) << row.name;
        EXPECT_GE(peak, 1000 * std::cos(w / 2)) << row.name;
    }
}

TEST(VoiceSynthesis, APitchChangeGlidesWithoutAJump)
{
    // A harmonic whose frequency changes from frame to frame moves by no more
    // than its own highest frequency allows from one sample to the next.
    VoiceSynthesis synthesis;
    std::vector<VoiceParameters> frames;
    const double pitches[] = {100, 140, 90, 200, 120, 120, 180};
    for (double f0 : pitches)
        frames.push_back(single(f0, 18, 3, 1000));
    const std::vector<float> x = run(synthesis, frames);
    const double fastest = 1000 * 2 * PI * 3 * 200 / 8000;
    for (size_t n = 1; n < x.size(); ++n)
        ASSERT_LE(std::fabs(x[n] - x[n - 1]), fastest * 1.01) << "sample " << n;
}

TEST(VoiceSynthesis, VoicedHarmonicsHaveThePowerOfTheirAmplitudes)
{
    struct Row {
        const char* name;
        double f0;
        int harmonics;
        double amplitude;
    };
    const Row rows[] = {{"deep", 80, 45, 100}, {"middle", 160, 23, 300}, {"high", 320, 11, 1000}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const std::vector<float> x = run(
            synthesis, std::vector<VoiceParameters>(11, steady(row.f0, row.harmonics, row.amplitude, true)));
        const double expected = row.harmonics * row.amplitude * row.amplitude / 2;
        EXPECT_NEAR(10 * std::log10(power(x, VOICE_FRAME_SAMPLES) / expected), 0, 0.2) << row.name;
    }
}

TEST(VoiceSynthesis, UnvoicedBandsHaveTheirShapedPower)
{
    struct Row {
        const char* name;
        double f0;
        int harmonics;
    };
    const Row rows[] = {{"deep", 80, 45}, {"high", 320, 11}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const std::vector<float> x =
            run(synthesis, std::vector<VoiceParameters>(60, steady(row.f0, row.harmonics, 50, false)));
        const double expected = row.harmonics * 2.75 * 50 * 50;
        EXPECT_NEAR(10 * std::log10(power(x, VOICE_FRAME_SAMPLES) / expected), 0, 0.5) << row.name;
    }
}

TEST(VoiceSynthesis, RestIsSilent)
{
    VoiceSynthesis synthesis;
    const std::vector<float> x = run(synthesis, std::vector<VoiceParameters>(3, restingParameters()));
    EXPECT_EQ(power(x, 0), 0.0);
}

} // namespace dstar
