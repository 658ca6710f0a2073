/*
 * Synthetic 256-sample frames with known content are measured and compared with what their
 * construction implies. Each test passes a pointer to the middle sample, since the analysis reads
 * half a window on either side of it, and calls setFrame before asking for anything at a pitch.
 * Pitches are written in Hz and divided by 8000 to give cycles a sample. Powers are compared as
 * ratios in dB, so one tolerance serves loud and faint lines.
 */
#include "voice/harmonic_analysis.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

// A frame of harmonics of f0 (Hz) with the given amplitudes, [0] the first.
std::vector<float> harmonics(double f0, const std::vector<double>& amplitudes)
{
    std::vector<float> x(SPECTRUM_WINDOW);
    for (size_t n = 0; n < x.size(); ++n) {
        double v = 0;
        // The phase term, growing with the square of l, keeps the cosines from all peaking
        // together at n = 0.
        for (size_t l = 0; l < amplitudes.size(); ++l)
            v += amplitudes[l] *
                std::cos(2 * PI * f0 * double(l + 1) * double(n) / 8000 + 0.3 * double(l * l));
        x[n] = float(v);
    }
    return x;
}

TEST(HarmonicAnalysis, MeasuresThePowerOfEachHarmonic)
{
    struct Row {
        std::string name;
        double f0;
        std::vector<double> amplitudes;
    };
    const std::vector<Row> rows = {
        {"one line", 125, {0, 0, 0.5}},
        {"a falling series at 100 Hz", 100, {0.3, 0.25, 0.2, 0.15, 0.1, 0.08, 0.05, 0.03, 0.02, 0.01}},
        {"a series at 230 Hz", 230, {0.1, 0.4, 0.2, 0.05, 0.1, 0.02, 0.03}},
    };
    for (const Row& row : rows) {
        const auto x = harmonics(row.f0, row.amplitudes);
        HarmonicAnalysis analysis;
        analysis.setFrame(&x[SPECTRUM_WINDOW / 2]);
        HarmonicPowers powers;
        // Two harmonics more than the signal has: the first row asks for 5, so power[5] holds only
        // spill yet must be above zero, while power[6] must stay untouched.
        const int count = int(row.amplitudes.size()) + 2;
        analysis.measure(row.f0 / 8000, count, &powers);
        EXPECT_GT(powers.power[size_t(count)], 0.0f) << row.name;
        EXPECT_EQ(powers.power[size_t(count) + 1], 0.0f) << row.name;
        double total = 0;
        for (size_t l = 0; l < row.amplitudes.size(); ++l) {
            // A cosine of amplitude a has mean square a * a / 2: 0.5 gives 0.125. Amplitude 0.01
            // gives 0.00005, below the limit under which a line is not compared; zero amplitudes
            // are skipped too, which avoids dividing by zero.
            const double expected = row.amplitudes[l] * row.amplitudes[l] / 2;
            total += expected;
            // Within 0.5 dB where the line stands well above its neighbours' spill.
            if (expected > 1e-4) {
                EXPECT_NEAR(10 * std::log10(powers.power[l + 1] / expected), 0, 0.5)
                    << row.name << " harmonic " << l + 1;
            }
        }
        EXPECT_NEAR(10 * std::log10(powers.total / total), 0, 0.3) << row.name;
        for (size_t b = 0; b < VOICING_BANDS; ++b) {
            // In a nearly empty band the noise share would describe only spill, so it is not
            // checked.
            if (powers.energy[b] > 0.01 * total) {
                EXPECT_LT(powers.noise[b], 0.05) << row.name << " band " << b;
            }
        }
    }
}

TEST(HarmonicAnalysis, FindsNoiseUnvoicedAndMeasuresItsPower)
{
    std::vector<float> x(SPECTRUM_WINDOW);
    unsigned seed = 3;
    double square = 0;
    for (auto& v : x) {
        // A fixed seed and wrapping unsigned arithmetic give the same noise on every run; the
        // samples lie from -0.5 to 0.5.
        seed = seed * 1103515245u + 12345u;
        v = float(int((seed >> 8) % 2001) - 1000) / 2000.0f;
        square += v * v;
    }
    HarmonicAnalysis analysis;
    analysis.setFrame(&x[SPECTRUM_WINDOW / 2]);
    HarmonicPowers powers;
    // 32 harmonics of 120 Hz reach 3840 Hz, so the lines tried span nearly the whole 4 kHz.
    analysis.measure(120.0 / 8000, 32, &powers);
    // The window weighs the middle: the power within 1.5 dB of the whole's.
    EXPECT_NEAR(10 * std::log10(powers.total / (square / double(x.size()))), 0, 1.5);
    for (size_t b = 0; b < VOICING_BANDS; ++b)
        EXPECT_GT(powers.noise[b], 0.3) << "band " << b;
}

TEST(HarmonicAnalysis, FitsTheRightFundamentalBest)
{
    const auto x = harmonics(140, {0.3, 0.3, 0.2, 0.2, 0.1, 0.1, 0.05, 0.05, 0.02, 0.02});
    HarmonicAnalysis analysis;
    analysis.setFrame(&x[SPECTRUM_WINDOW / 2]);
    // The harmonic count stays at 10 throughout, so only the pitch differs. An error of 3 Hz grows
    // to 30 Hz at the tenth harmonic, about the window's resolution of 8000 / 256 = 31.25 Hz.
    const float right = analysis.misfit(140.0 / 8000, 10);
    for (double f0 : {133.0, 137.0, 143.0, 147.0})
        EXPECT_GT(analysis.misfit(f0 / 8000, 10), 2 * right) << f0 << " Hz";
}

} // namespace

} // namespace dstar
