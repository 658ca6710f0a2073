/*
 * Runs one 16-harmonic spectrum with two clear peaks through the enhancement, and checks its
 * energy, its contrast and its use in place.
 */
#include "voice/enhance_spectrum.h"

#include <gtest/gtest.h>

namespace dstar {

TEST(EnhanceSpectrum, KeepsTheEnergyAndRaisesThePeaksOverTheValleys)
{
    const double values[] = {10, 40, 90, 30, 5, 3, 20, 50, 25, 4, 1, 2, 8, 3, 1, 1};
    const int count = 16;
    PerHarmonic<double> amplitudes{};
    for (int l = 1; l <= count; ++l)
        amplitudes[l] = values[l - 1];
    PerHarmonic<double> enhanced{};
    enhanceSpectrum(150, count, amplitudes, &enhanced);
    double before = 0;
    double after = 0;
    for (int l = 1; l <= count; ++l) {
        before += amplitudes[l] * amplitudes[l];
        after += enhanced[l] * enhanced[l];
    }
    EXPECT_NEAR(after / before, 1, 1e-9);
    // Harmonic 8 (50) is a peak and harmonic 10 (4) a valley, 12.5 to 1 before. The common energy
    // scaling cancels in the ratio, so only the weights can raise it.
    EXPECT_GT(enhanced[8] / enhanced[10], amplitudes[8] / amplitudes[10]);
    // In place, the same.
    enhanceSpectrum(150, count, amplitudes, &amplitudes);
    // Exact equality compares the whole arrays; the entries outside 1 to 16 are 0 in both.
    EXPECT_EQ(amplitudes, enhanced);
}

} // namespace dstar
