/*
 * Compares the fast transform with the defining sum, computed directly, for the smallest size, a
 * small one and a large one.
 */
#include "voice/inverse_fft.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

#include "voice/pi.h"

namespace dstar {

TEST(InverseFft, MatchesTheSumItStandsFor)
{
    for (size_t size : {2u, 8u, 256u}) {
        std::vector<std::complex<double>> spectrum(size);
        for (size_t k = 0; k < size; ++k)
            spectrum[k] = {std::sin(1.0 + k * 0.37), std::cos(2.0 + k * k * 0.11)};
        // The transform works in place, so the spectrum is kept for the direct sum.
        std::vector<std::complex<double>> values = spectrum;
        InverseFft(size).transform(values.data());
        double worst = 0;
        for (size_t n = 0; n < size; ++n) {
            // Reducing k * n modulo size keeps the angle within one turn, which limits rounding
            // error.
            std::complex<double> sum = 0;
            for (size_t k = 0; k < size; ++k)
                sum += spectrum[k] * std::polar(1.0, 2 * PI * static_cast<double>(k * n % size) / size);
            worst = std::max(worst, std::abs(sum - values[n]));
        }
        EXPECT_LT(worst, 1e-9) << "size " << size;
    }
}

} // namespace dstar
