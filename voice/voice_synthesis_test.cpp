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

// The frame with its harmonics outside 300 Hz to 1.2 kHz silenced.
VoiceParameters flatBand(VoiceParameters parameters)
{
    for (int l = 1; l <= parameters.harmonics; ++l) {
        const double hz = l * parameters.f0Hz;
        if (hz < 300 || hz > 1200)
            parameters.amplitudes[l] = 0;
    }
    return parameters;
}

int sounding(const VoiceParameters& parameters)
{
    int count = 0;
    for (int l = 1; l <= parameters.harmonics; ++l)
        count += parameters.amplitudes[l] != 0;
    return count;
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

// from must be below the sample count, or the mean is no longer defined.
double power(const std::vector<float>& samples, size_t from)
{
    double sum = 0;
    for (size_t n = from; n < samples.size(); ++n)
        sum += static_cast<double>(samples[n]) * samples[n];
    return sum / static_cast<double>(samples.size() - from);
}

// The level in dB of a lone steady harmonic of `amplitude` in the samples
// from `from` on: its power against that of a sine of that amplitude.
double levelDb(const std::vector<float>& samples, size_t from, double amplitude)
{
    return 10 * std::log10(2 * power(samples, from) / (amplitude * amplitude));
}

// The envelope of a sine of w near sample n: sqrt(x^2 + (x'/w)^2), averaged
// over the 11 samples around n, which takes out its ripple.
double envelopeAt(const std::vector<float>& x, size_t n, double w)
{
    double sum = 0;
    for (size_t k = n - 5; k <= n + 5; ++k) {
        const double quadrature = (x[k + 1] - x[k - 1]) / (2 * std::sin(w));
        sum += std::sqrt(static_cast<double>(x[k]) * x[k] + quadrature * quadrature);
    }
    return sum / 11;
}

// The phase of a sine of w over samples [from, from + count) in the index of
// the whole run: x = A cos(w n + phase).
double phaseOf(const std::vector<float>& x, size_t from, size_t count, double w)
{
    double c = 0;
    double s = 0;
    for (size_t n = from; n < from + count; ++n) {
        c += x[n] * std::cos(w * n);
        s += x[n] * std::sin(w * n);
    }
    return std::atan2(-s, c);
}

} // namespace

TEST(VoiceSynthesis, ASteadyHarmonicIsOneSineAcrossFrames)
{
    // Once the onset's ramp and the high-pass have settled (two frames), a
    // lone harmonic must be a pure sine of a steady peak: x[n+1] + x[n-1] =
    // 2 cos(w) x[n] at every sample, frame boundaries included.
    struct Row {
        const char* name;
        double f0;
        int harmonic;
    };
    const Row rows[] = {{"low", 100, 1}, {"fifth of 210 Hz", 210, 5}, {"near the top", 125, 30}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const std::vector<float> x =
            run(synthesis, std::vector<VoiceParameters>(8, single(row.f0, 31, row.harmonic, 1000)));
        const double w = 2 * PI * row.f0 * row.harmonic / 8000;
        double worst = 0;
        double lowest = 1e9;
        double highest = 0;
        for (size_t frame = 2; frame < 8; ++frame) {
            double peak = 0;
            for (size_t n = frame * VOICE_FRAME_SAMPLES;
                 n < (frame + 1) * VOICE_FRAME_SAMPLES && n + 1 < x.size(); ++n) {
                worst = std::max(worst, std::fabs(x[n + 1] + x[n - 1] - 2 * std::cos(w) * x[n]));
                peak = std::max(peak, static_cast<double>(std::fabs(x[n])));
            }
            lowest = std::min(lowest, peak);
            highest = std::max(highest, peak);
        }
        EXPECT_LT(worst, 0.05) << row.name;
        EXPECT_LE(highest - lowest, 1000 * (1 - std::cos(w / 2)) + 0.5) << row.name;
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
    // A sine's slope is at most amplitude times radians a sample: the third harmonic of 200 Hz,
    // the highest pitch listed, gives about 471. Raise the 200 here if a higher pitch is added.
    const double fastest = 1000 * 2 * PI * 3 * 200 / 8000;
    for (size_t n = 1; n < x.size(); ++n)
        ASSERT_LE(std::fabs(x[n] - x[n - 1]), fastest * 1.01) << "sample " << n;
}

TEST(VoiceSynthesis, VoicedHarmonicsHaveThePowerOfTheirAmplitudes)
{
    // Harmonics between 300 Hz and 1.2 kHz only, where the high-pass and the
    // shelf leave the level within 0.2 dB.
    struct Row {
        const char* name;
        double f0;
        int harmonics;
        double amplitude;
    };
    const Row rows[] = {{"deep", 80, 45, 100}, {"middle", 160, 23, 300}, {"high", 320, 11, 1000}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const VoiceParameters frame = flatBand(steady(row.f0, row.harmonics, row.amplitude, true));
        const std::vector<float> x = run(synthesis, std::vector<VoiceParameters>(11, frame));
        const double expected = sounding(frame) * row.amplitude * row.amplitude / 2;
        EXPECT_NEAR(10 * std::log10(power(x, VOICE_FRAME_SAMPLES) / expected), 0, 0.2) << row.name;
    }
}

TEST(VoiceSynthesis, UnvoicedBandsHaveTheirShapedPower)
{
    // Bands between 300 Hz and 1.2 kHz only, as above.
    struct Row {
        const char* name;
        double f0;
        int harmonics;
    };
    const Row rows[] = {{"deep", 80, 45}, {"high", 320, 11}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const VoiceParameters frame = flatBand(steady(row.f0, row.harmonics, 50, false));
        const std::vector<float> x = run(synthesis, std::vector<VoiceParameters>(60, frame));
        const double expected = sounding(frame) * 2.75 * 50 * 50;
        EXPECT_NEAR(10 * std::log10(power(x, VOICE_FRAME_SAMPLES) / expected), 0, 0.5) << row.name;
    }
}

TEST(VoiceSynthesis, TheHighPassIsOfSecondOrderAt100Hz)
{
    // A lone harmonic against one at 1 kHz: a second-order Butterworth's
    // response, -3 dB at 100 Hz and 12 dB an octave below it.
    struct Row {
        const char* name;
        double hz;
        double db;
    };
    const Row rows[] = {{"50 Hz", 50, -12.3},
                        {"60 Hz", 60, -9.8},
                        {"100 Hz", 100, -3.0},
                        {"200 Hz", 200, -0.26},
                        {"400 Hz", 400, 0.0}};
    const auto level = [](double hz) {
        VoiceSynthesis synthesis;
        return levelDb(run(synthesis, std::vector<VoiceParameters>(12, single(hz, 10, 1, 1000))),
                       3 * VOICE_FRAME_SAMPLES, 1000);
    };
    const double reference = level(1000);
    for (const Row& row : rows)
        EXPECT_NEAR(level(row.hz) - reference, row.db, 0.3) << row.name;
}

TEST(VoiceSynthesis, TheUpperBandHasAShelfOf2_5dB)
{
    // A lone harmonic's level against its amplitude: flat below the shelf,
    // half of it at its corner (2 kHz), near all of it at the top.
    struct Row {
        const char* name;
        double f0;
        int harmonic;
        double low;
        double high;
    };
    const Row rows[] = {{"below, 500 Hz", 125, 4, -0.1, 0.1},
                        {"below, 1 kHz", 125, 8, 0.0, 0.3},
                        {"at the corner, 2 kHz", 125, 16, 1.1, 1.4},
                        {"above, 3 kHz", 125, 24, 1.8, 2.3},
                        {"above, 3.75 kHz", 125, 30, 2.1, 2.5}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        const double db =
            levelDb(run(synthesis, std::vector<VoiceParameters>(8, single(row.f0, 31, row.harmonic, 1000))),
                    2 * VOICE_FRAME_SAMPLES, 1000);
        EXPECT_GE(db, row.low) << row.name;
        EXPECT_LE(db, row.high) << row.name;
    }
}

TEST(VoiceSynthesis, ASteadyHarmonicMovesWithItsFourthRootLinearOverTheFrame)
{
    // 750 Hz, from one amplitude in frame 2 to another in frame 3: the
    // envelope at sample n of frame 3 is ((1 - t) a0^1/4 + t a1^1/4)^4,
    // t = (n + 1) / 160 (a linear move would be far off at the middle).
    struct Row {
        const char* name;
        double from;
        double to;
    };
    const Row rows[] = {
        {"rising", 400, 2500}, {"falling", 2500, 400}, {"from silence", 0, 1000}, {"to silence", 1000, 0}};
    const double w = 2 * PI * 750 / 8000;
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        std::vector<VoiceParameters> frames(3, single(250, 15, 3, row.from));
        frames.resize(5, single(250, 15, 3, row.to));
        const std::vector<float> x = run(synthesis, frames);
        for (size_t n : {20u, 60u, 80u, 100u, 140u}) {
            const double t = (n + 1.0) / VOICE_FRAME_SAMPLES;
            const double root = (1 - t) * std::pow(row.from, 0.25) + t * std::pow(row.to, 0.25);
            const double expected = root * root * root * root;
            EXPECT_NEAR(envelopeAt(x, 3 * VOICE_FRAME_SAMPLES + n, w), expected, 0.02 * expected + 1)
                << row.name << " at sample " << n;
        }
    }
}

TEST(VoiceSynthesis, AVoicedOnsetRestartsItsPhase)
{
    // However the harmonic sounded before, its onset is the same as at the
    // start of a stream.
    struct Row {
        const char* name;
        std::vector<VoiceParameters> before;
    };
    VoiceParameters unvoiced = single(140, 28, 7, 0);
    unvoiced.voiced[7] = false;
    const Row rows[] = {
        {"after a silent frame", {single(140, 28, 7, 1000), single(140, 28, 7, 1000), single(140, 28, 7, 0)}},
        {"after two silent frames at another pitch",
         {single(105, 38, 7, 800), single(105, 38, 7, 0), single(105, 38, 7, 0)}},
        {"after a frame unvoiced", {single(120, 33, 7, 600), single(135, 29, 7, 600), unvoiced}},
    };
    const VoiceParameters onset = single(125, 31, 7, 1000);
    VoiceSynthesis fresh;
    const std::vector<float> expected = run(fresh, {onset});
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        std::vector<VoiceParameters> frames = row.before;
        frames.push_back(onset);
        const std::vector<float> x = run(synthesis, frames);
        double worst = 0;
        for (size_t n = 0; n < VOICE_FRAME_SAMPLES; ++n)
            worst = std::max(
                worst, static_cast<double>(std::fabs(x[x.size() - VOICE_FRAME_SAMPLES + n] - expected[n])));
        EXPECT_LT(worst, 0.5) << row.name;
    }
}

TEST(VoiceSynthesis, ThePitchMoves16SamplesAfterMidFrame)
{
    // Harmonic 4 from 250 Hz to 262.5 Hz in frame 3: the phase it keeps
    // after is that of a switch of frequency at sample 96 of the frame.
    struct Row {
        const char* name;
        double from;
        double to;
    };
    const Row rows[] = {{"rising", 250, 262.5}, {"falling", 262.5, 250}};
    for (const Row& row : rows) {
        VoiceSynthesis synthesis;
        std::vector<VoiceParameters> frames(3, single(row.from, 15, 4, 1000));
        frames.resize(6, single(row.to, 15, 4, 1000));
        const std::vector<float> x = run(synthesis, frames);
        const double w0 = 2 * PI * 4 * row.from / 8000;
        const double w1 = 2 * PI * 4 * row.to / 8000;
        const double before = phaseOf(x, 2 * VOICE_FRAME_SAMPLES, VOICE_FRAME_SAMPLES, w0);
        const double after = phaseOf(x, 4 * VOICE_FRAME_SAMPLES, VOICE_FRAME_SAMPLES, w1);
        // after = before + (w0 - w1) s, s the switch in the whole run's index,
        // known modulo 2 pi / |w0 - w1| = 160 samples.
        double s = std::remainder(after - before, 2 * PI) / (w0 - w1);
        s = std::fmod(s + 10.0 * VOICE_FRAME_SAMPLES, VOICE_FRAME_SAMPLES);
        EXPECT_NEAR(s, 96, 1) << row.name;
    }
}

TEST(VoiceSynthesis, SpeechFadesOutUnderATone)
{
    // A 500 Hz harmonic with a tone of 1 kHz in frames 3 and 4: the harmonic
    // fades out linearly over the tone's first 80 samples, is silent under
    // it, and fades in over the first 80 after it. The speech's share of each
    // sample is the run's, less the tone alone, over the speech alone.
    VoiceTone tone;
    tone.hz = 1000;
    tone.amplitude = 2000;
    const VoiceTone none;
    const VoiceTone tones[] = {none, none, none, tone, tone, none, none};
    const auto sound = [&](const VoiceParameters& speech, bool withTone) {
        VoiceSynthesis synthesis;
        std::vector<float> x;
        for (const VoiceTone& t : tones) {
            float out[VOICE_FRAME_SAMPLES];
            synthesis.synthesize(speech, out, withTone ? t : none);
            x.insert(x.end(), out, out + VOICE_FRAME_SAMPLES);
        }
        return x;
    };
    const VoiceParameters speech = single(125, 31, 4, 1000);
    const std::vector<float> both = sound(speech, true);
    const std::vector<float> toneAlone = sound(single(125, 31, 4, 0), true);
    const std::vector<float> speechAlone = sound(speech, false);
    double worst = 0;
    for (size_t n = 2 * VOICE_FRAME_SAMPLES; n < both.size(); ++n) {
        const size_t frame = n / VOICE_FRAME_SAMPLES;
        const double in = std::min(1.0, (n % VOICE_FRAME_SAMPLES + 0.5) / 80);
        const double expected = frame == 3 ? 1 - in : frame == 4 ? 0 : frame == 5 ? in : 1;
        if (std::fabs(speechAlone[n]) > 300)
            worst = std::max(worst, std::fabs((both[n] - toneAlone[n]) / speechAlone[n] - expected));
    }
    EXPECT_LT(worst, 0.001);
}

TEST(VoiceSynthesis, RestIsSilent)
{
    VoiceSynthesis synthesis;
    const std::vector<float> x = run(synthesis, std::vector<VoiceParameters>(3, restingParameters()));
    // An exact zero is a fair demand: a sum of squares is zero only when all samples are, the
    // first frame's included.
    EXPECT_EQ(power(x, 0), 0.0);
}

} // namespace dstar
