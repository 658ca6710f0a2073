#include "voice/pitch_tracker.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

// A harmonic series whose fundamental at time t (s) is f0(t), harmonics
// first..last at amplitude 1/l below 3.6 kHz, each with its own phase.
std::vector<float> harmonicSeries(const std::function<double(double)>& f0, double seconds, int first,
                                  int last)
{
    std::vector<float> x(size_t(seconds * 8000));
    double phase = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double f = f0(double(n) / 8000);
        phase += 2 * PI * f / 8000;
        double v = 0;
        for (int l = first; l <= last && l * f < 3600; ++l)
            v += std::cos(l * phase + 0.7 * l * l) / l;
        x[n] = float(0.2 * v);
    }
    return x;
}

// The tracker's decision for every frame of 160 samples whose span fits.
std::vector<PitchDecision> track(const std::vector<float>& x)
{
    PitchTracker tracker;
    std::vector<PitchDecision> decisions;
    for (size_t start = 0; start + PITCH_SPAN <= x.size(); start += 160) {
        PitchDecision d;
        if (tracker.push(periodCandidates(&x[start]), &d))
            decisions.push_back(d);
    }
    return decisions;
}

// The true period at the middle of the span of decision i.
double truePeriod(const std::function<double(double)>& f0, size_t i)
{
    return 8000.0 / f0((double(i) * 160 + PITCH_SPAN / 2.0) / 8000);
}

TEST(PitchTracker, FindsTheFundamentalOfSteadyHarmonicSeries)
{
    struct Row {
        std::string name;
        double f0;
        int firstHarmonic;
    };
    const std::vector<Row> rows = {
        {"a low voice", 75, 1},      {"a man's voice", 110, 1},          {"a woman's voice", 210, 1},
        {"a child's voice", 330, 1}, {"no fundamental, 100 Hz", 100, 2}, {"no fundamental, 180 Hz", 180, 3},
    };
    for (const Row& row : rows) {
        auto f0 = [&](double) { return row.f0; };
        const auto decisions = track(harmonicSeries(f0, 1.0, row.firstHarmonic, 40));
        ASSERT_GT(decisions.size(), 30u) << row.name;
        for (size_t i = 0; i < decisions.size(); ++i) {
            EXPECT_TRUE(decisions[i].periodic) << row.name << " frame " << i;
            // Within a hundredth: the codec's pitch steps are 1.5 %.
            EXPECT_NEAR(decisions[i].period, 8000 / row.f0, 0.01 * 8000 / row.f0)
                << row.name << " frame " << i;
        }
    }
}

TEST(PitchTracker, FollowsAGlideWithoutOctaveErrors)
{
    struct Row {
        std::string name;
        std::function<double(double)> f0;
    };
    const std::vector<Row> rows = {
        {"rising 80 to 320 Hz in 2 s", [](double t) { return 80 * std::pow(4.0, t / 2); }},
        {"falling 300 to 90 Hz in 2 s", [](double t) { return 300 * std::pow(0.3, t / 2); }},
        {"a vibrato about 140 Hz", [](double t) { return 140 * (1 + 0.12 * std::sin(2 * PI * 3 * t)); }},
    };
    for (const Row& row : rows) {
        const auto decisions = track(harmonicSeries(row.f0, 2.0, 1, 40));
        ASSERT_GT(decisions.size(), 60u) << row.name;
        for (size_t i = 0; i < decisions.size(); ++i) {
            const double expected = truePeriod(row.f0, i);
            // The pitch changes within the analysis span itself: within 4 %.
            EXPECT_NEAR(decisions[i].period, expected, 0.04 * expected) << row.name << " frame " << i;
        }
    }
}

TEST(PitchTracker, KeepsThePitchAcrossAGapOfNoise)
{
    // 110 Hz, then 0.2 s of noise, then 113 Hz: after the gap the same octave.
    std::vector<float> x = harmonicSeries([](double) { return 110.0; }, 0.6, 1, 40);
    unsigned seed = 1;
    for (int n = 0; n < 1600; ++n) {
        seed = seed * 1103515245u + 12345u;
        x.push_back(float(int((seed >> 8) % 2001) - 1000) / 4000.0f);
    }
    // The second voice has a weak fundamental and second harmonic.
    const auto after = harmonicSeries([](double) { return 113.0; }, 0.6, 3, 40);
    x.insert(x.end(), after.begin(), after.end());
    const auto decisions = track(x);
    for (size_t i = 0; i < decisions.size(); ++i) {
        if (!decisions[i].periodic)
            continue;
        const double start = double(i) * 160 / 8000;
        if (start > 0.55 && start < 0.85)
            continue; // the spans that reach into the noise
        const double expected = start < 0.7 ? 8000 / 110.0 : 8000 / 113.0;
        EXPECT_NEAR(decisions[i].period, expected, 0.03 * expected) << "frame " << i;
    }
    EXPECT_TRUE(decisions.back().periodic);
}

TEST(PitchTracker, FindsAVoiceThatComesBackAtAnotherPitch)
{
    // A voice, 0.1 s of quiet noise, and a voice at another pitch: every frame
    // of the second voice periodic at its own pitch, from the first whose span
    // lies wholly in it.
    struct Row {
        std::string name;
        double before, after; // Hz
    };
    const Row rows[] = {
        {"half an octave up", 84, 125},
        {"half an octave down", 125, 84},
        {"a third of an octave up", 100, 126},
    };
    for (const Row& row : rows) {
        std::vector<float> x = harmonicSeries([&](double) { return row.before; }, 0.5, 1, 40);
        unsigned seed = 3;
        for (int n = 0; n < 800; ++n) {
            seed = seed * 1103515245u + 12345u;
            x.push_back(float(int((seed >> 8) % 2001) - 1000) / 40000.0f);
        }
        const double start = double(x.size()) / 8000;
        const auto after = harmonicSeries([&](double) { return row.after; }, 0.5, 1, 40);
        x.insert(x.end(), after.begin(), after.end());
        const auto decisions = track(x);
        for (size_t i = 0; i < decisions.size(); ++i) {
            if (double(i) * 160 / 8000 < start)
                continue;
            const double expected = 8000 / row.after;
            EXPECT_TRUE(decisions[i].periodic) << row.name << " frame " << i;
            EXPECT_NEAR(decisions[i].period, expected, 0.03 * expected) << row.name << " frame " << i;
        }
    }
}

TEST(PitchTracker, SaysThatNoiseHasNoPeriod)
{
    std::vector<float> x(16000);
    unsigned seed = 7;
    for (auto& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = float(int((seed >> 8) % 2001) - 1000) / 1000.0f;
    }
    const auto decisions = track(x);
    size_t periodic = 0;
    for (const auto& d : decisions)
        periodic += d.periodic;
    EXPECT_LE(periodic, decisions.size() / 10) << periodic << " of " << decisions.size();
}

TEST(PitchTracker, FindsNoCandidatesInSilence)
{
    const std::vector<float> x(PITCH_SPAN, 0.0f);
    EXPECT_TRUE(periodCandidates(x.data()).empty());
}

} // namespace

} // namespace dstar
