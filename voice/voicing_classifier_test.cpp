#include "voice/voicing_classifier.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

constexpr double RATE = 8000;

// A vowel: harmonics of f0 below 900 Hz (the band the pitch is measured in),
// falling 6 dB an octave, its mean square `dbfs`.
std::vector<float> vowel(double f0, double dbfs, size_t samples)
{
    std::vector<float> x(samples);
    double square = 0;
    int count = 0;
    for (int l = 1; l * f0 < 900; ++l) {
        square += 0.5 / (l * l);
        ++count;
    }
    const double scale = std::pow(10.0, dbfs / 20) / std::sqrt(square);
    for (size_t n = 0; n < samples; ++n) {
        double v = 0;
        for (int l = 1; l <= count; ++l)
            v += std::cos(2 * PI * l * f0 * double(n) / RATE + 0.7 * l * l) / l;
        x[n] = float(scale * v);
    }
    return x;
}

// Pink noise of mean square `dbfs` (white noise from a fixed generator,
// through Kellet's filter), below 900 Hz as the pitch's input is.
std::vector<float> pinkNoise(double dbfs, size_t samples)
{
    std::vector<double> y(samples);
    uint32_t seed = 12345;
    double b0 = 0, b1 = 0, b2 = 0, low1 = 0, low2 = 0;
    double square = 0;
    for (size_t n = 0; n < samples; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const double white = double(seed >> 8) / double(1u << 24) - 0.5;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        const double pink = b0 + b1 + b2 + white * 0.1848;
        low1 += 0.5 * (pink - low1); // two poles near 900 Hz
        low2 += 0.5 * (low1 - low2);
        y[n] = low2;
        square += low2 * low2;
    }
    const double scale = std::pow(10.0, dbfs / 20) / std::sqrt(square / double(samples));
    std::vector<float> x(samples);
    for (size_t n = 0; n < samples; ++n)
        x[n] = float(scale * y[n]);
    return x;
}

std::vector<float> whiteNoise(double dbfs, size_t samples)
{
    std::vector<float> x(samples);
    uint32_t seed = 54321;
    const double scale = std::pow(10.0, dbfs / 20) * std::sqrt(12.0);
    for (size_t n = 0; n < samples; ++n) {
        seed = seed * 1664525u + 1013904223u;
        x[n] = float(scale * (double(seed >> 8) / double(1u << 24) - 0.5));
    }
    return x;
}

std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b)
{
    for (size_t n = 0; n < a.size(); ++n)
        a[n] += b[n];
    return a;
}

// The decision for each frame of 160 samples whose span fits, through the
// pitch tracker and the classifier as the encoder takes them.
std::vector<bool> decide(const std::vector<float>& x, bool atNoiseFloor = false)
{
    PitchTracker tracker;
    VoicingClassifier classifier;
    std::vector<bool> voiced;
    for (size_t start = 0; start + PITCH_SPAN <= x.size(); start += 160) {
        PitchDecision d;
        if (tracker.push(periodCandidates(&x[start]), &d))
            voiced.push_back(classifier.decide(d, atNoiseFloor));
    }
    return voiced;
}

size_t countVoiced(const std::vector<bool>& v)
{
    size_t n = 0;
    for (bool b : v)
        n += b;
    return n;
}

TEST(VoicingClassifier, DecidesSyntheticFrames)
{
    constexpr size_t SECOND = 8000;
    // Voiced stops' onsets: a vowel that rises 30 dB in 15 ms, holds until
    // 100 ms and falls back in 20 ms, again every 150 ms. Its level changes by
    // some 15 dB over a period as it rises; nearly every frame is voiced (the
    // tracker's dip alone voices three in four).
    std::vector<float> onsets = vowel(120, -20, SECOND);
    for (size_t n = 0; n < SECOND; ++n) {
        const double t = double(n % 1200) / RATE;
        const double db = t < 0.015 ? 30 * (t / 0.015 - 1) : t < 0.1 ? 0 : -30 * (t - 0.1) / 0.02;
        onsets[n] *= float(std::pow(10.0, db / 20));
    }
    struct Row {
        std::string name;
        std::vector<float> samples;
        bool atNoiseFloor;
        size_t leastVoiced, mostVoiced; // of the frames decided
    };
    const std::vector<Row> rows = {
        {"a vowel at -10 dBFS", vowel(120, -10, SECOND), false, 46, 46},
        {"a vowel at -30 dBFS", vowel(120, -30, SECOND), false, 46, 46},
        {"a vowel at -55 dBFS", vowel(120, -55, SECOND), false, 46, 46},
        {"a high vowel at -40 dBFS", vowel(230, -40, SECOND), false, 46, 46},
        {"voiced stops' onsets", onsets, false, 42, 46},
        {"white noise", whiteNoise(-30, SECOND), false, 0, 0},
        // Pink noise under 900 Hz dips at times as deep as a voice would; no
        // frame of it is voiced by its correlation. Where it is a pause, the
        // noise floor unvoices it (the last row).
        {"pink noise", pinkNoise(-30, SECOND), false, 0, 5},
        {"a vowel in pink noise 20 dB under it", vowel(120, -20, SECOND) + pinkNoise(-40, SECOND), false, 46,
         46},
        {"a vowel at the noise floor", vowel(120, -50, SECOND), true, 0, 0},
        {"pink noise at the noise floor", pinkNoise(-50, SECOND), true, 0, 0},
    };
    for (const Row& row : rows) {
        const std::vector<bool> voiced = decide(row.samples, row.atNoiseFloor);
        ASSERT_EQ(voiced.size(), 46u) << row.name;
        EXPECT_GE(countVoiced(voiced), row.leastVoiced) << row.name;
        EXPECT_LE(countVoiced(voiced), row.mostVoiced) << row.name;
    }
}

TEST(VoicingClassifier, HoldsAVoiceThroughWeakerFrames)
{
    // Frames where the tracker chose no period, with a reading of this
    // correlation.
    auto reading = [](float correlation) {
        PitchDecision d;
        d.reading.period = 66;
        d.reading.correlation = correlation;
        return d;
    };
    const float between = (VOICING_ONSET_CORRELATION + VOICING_HOLD_CORRELATION) / 2;
    struct Row {
        std::string name;
        std::vector<PitchDecision> frames;
        std::vector<bool> expected;
    };
    const std::vector<Row> rows = {
        {"a frame between the thresholds does not start a voice",
         {reading(between), reading(between)},
         {false, false}},
        {"but holds one", {reading(0.95f), reading(between), reading(between)}, {true, true, true}},
        {"a frame under the hold ends it",
         {reading(0.95f), reading(0.5f), reading(between)},
         {true, false, false}},
        {"no reading is unvoiced", {reading(0.95f), PitchDecision(), reading(between)}, {true, false, false}},
    };
    for (const Row& row : rows) {
        VoicingClassifier classifier;
        for (size_t i = 0; i < row.frames.size(); ++i)
            EXPECT_EQ(classifier.decide(row.frames[i], false), row.expected[i]) << row.name << " frame " << i;
    }
}

TEST(VoicingClassifier, VoicesAPeriodTheTrackerChoseIfDeepEnough)
{
    struct Row {
        std::string name;
        float dip, correlation;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"deep, though weakly correlated", VOICING_TRACKED_DIP - 0.05f, 0.6f, true},
        {"shallow and weakly correlated", VOICING_TRACKED_DIP + 0.05f, 0.6f, false},
        {"shallow but correlated", VOICING_TRACKED_DIP + 0.05f, 0.9f, true},
    };
    for (const Row& row : rows) {
        PitchDecision d;
        d.periodic = true;
        d.period = 66;
        d.dip = row.dip;
        d.reading.period = 66;
        d.reading.dip = row.dip;
        d.reading.correlation = row.correlation;
        VoicingClassifier classifier;
        EXPECT_EQ(classifier.decide(d, false), row.expected) << row.name;
    }
}

TEST(VoicingClassifier, NeverVoicesAFrameAtTheNoiseFloor)
{
    PitchDecision strong;
    strong.periodic = true;
    strong.period = 66;
    strong.dip = 0.01f;
    strong.reading.period = 66;
    strong.reading.dip = 0.01f;
    strong.reading.correlation = 0.99f;
    VoicingClassifier classifier;
    EXPECT_TRUE(classifier.decide(strong, false));
    EXPECT_FALSE(classifier.decide(strong, true));
    EXPECT_TRUE(classifier.decide(strong, false));
}

} // namespace

} // namespace dstar
