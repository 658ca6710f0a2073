/*
 * Compares the transform with sums worked out directly in double precision, in both directions,
 * and with a cosine whose spectrum is known. Forward and inverse are checked apart, because a
 * round trip alone would not show a swapped sign.
 */
#include "voice/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "voice/pi.h"

namespace dstar {

namespace {

// The transform by its definition, for comparison.
std::vector<std::complex<double>> slowTransform(const std::vector<std::complex<float>>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        // The exponential repeats every n steps, so k * t is reduced modulo n to keep the angle
        // within one turn and its rounding small.
        for (size_t t = 0; t < n; ++t)
            out[k] += std::complex<double>(x[t]) * std::polar(1.0, -2.0 * PI * double(k * t % n) / double(n));
    }
    return out;
}

TEST(Fft, AgreesWithTheDefinitionAtEverySize)
{
    for (size_t size : {2u, 4u, 8u, 64u, 512u}) {
        std::vector<std::complex<float>> x(size);
        unsigned seed = 12345;
        for (auto& v : x) {
            seed = seed * 1103515245u + 12345u;
            // The remainder runs from 0 to 2000, which gives values from -1 to 1 in steps of
            // 0.001.
            const float re = float((seed >> 8) % 2001) / 1000.0f - 1.0f;
            seed = seed * 1103515245u + 12345u;
            v = {re, float((seed >> 8) % 2001) / 1000.0f - 1.0f};
        }
        // Worked out before forward(), which overwrites `x`.
        const auto expected = slowTransform(x);
        Fft fft(size);
        fft.forward(x.data());
        for (size_t k = 0; k < size; ++k) {
            // The tolerance grows with the root of the size, as the random bins do: 0.008 at 64
            // and about 0.023 at 512.
            EXPECT_NEAR(x[k].real(), expected[k].real(), 1e-3 * std::sqrt(double(size)))
                << "size " << size << " bin " << k;
            EXPECT_NEAR(x[k].imag(), expected[k].imag(), 1e-3 * std::sqrt(double(size)))
                << "size " << size << " bin " << k;
        }
    }
}

TEST(Fft, TheInverseIsTheSumItStandsFor)
{
    for (size_t size : {2u, 8u, 256u}) {
        std::vector<std::complex<float>> spectrum(size);
        for (size_t k = 0; k < size; ++k)
            spectrum[k] = {float(std::sin(1.0 + k * 0.37)), float(std::cos(2.0 + k * k * 0.11))};
        // The inverse replaces its input, and the spectrum is still needed for the sums below.
        std::vector<std::complex<float>> values = spectrum;
        Fft(size).inverse(values.data());
        double worst = 0;
        for (size_t n = 0; n < size; ++n) {
            std::complex<double> sum = 0;
            for (size_t k = 0; k < size; ++k)
                sum += std::complex<double>(spectrum[k]) *
                    std::polar(1.0, 2 * PI * static_cast<double>(k * n % size) / size);
            // Only the largest distance is kept, so a size reports one failure and not one for
            // each sample.
            worst = std::max(worst, std::abs(sum - std::complex<double>(values[n])));
        }
        // Float's rounding, growing with the sum's terms.
        EXPECT_LT(worst, 1e-5 * double(size)) << "size " << size;
    }
}

TEST(Fft, PutsACosineInItsTwoBins)
{
    const size_t size = 256;
    std::vector<std::complex<float>> x(size);
    for (size_t t = 0; t < size; ++t)
        x[t] = float(std::cos(2 * PI * 10 * double(t) / size));
    Fft(size).forward(x.data());
    for (size_t k = 0; k < size; ++k) {
        // A cosine is two opposite exponentials of half its height, so bins 10 and 246 each hold
        // 256 / 2 = 128. Ten whole cycles fit the block, so nothing leaks into the other bins.
        const double expected = (k == 10 || k == size - 10) ? size / 2.0 : 0.0;
        EXPECT_NEAR(std::abs(x[k]), expected, 1e-3) << "bin " << k;
    }
}

} // namespace

} // namespace dstar
