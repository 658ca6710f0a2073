/*
 * Weights each harmonic by how far it stands above or below a smooth envelope, then rescales the
 * frame to its former energy. The first loop gathers the two sums that describe the envelope, the
 * second applies the weights, the third restores the energy. The sums are complete before anything
 * is written, and each write touches only the harmonic just read, which is what lets input and
 * output be the same array.
 */
#include "voice/enhance_spectrum.h"

#include <cmath>

#include "voice/pi.h"

namespace dstar {

void enhanceSpectrum(double f0Hz, int harmonics, const PerHarmonic<double>& amplitudes,
                     PerHarmonic<double>* enhanced)
{
    const double w0 = 2 * PI * f0Hz / VOICE_SAMPLE_RATE;
    double energy = 0; // the autocorrelation at lag 0 and 1 of the amplitudes' spectrum
    double next = 0;
    PerHarmonic<double> cosines;
    for (int l = 1; l <= harmonics; ++l) {
        cosines[l] = std::cos(w0 * l);
        const double power = amplitudes[l] * amplitudes[l];
        energy += power;
        next += power * cosines[l];
    }
    // Zero for a silent frame, or when `next` equals plus or minus `energy`; the division below
    // needs it positive, so such frames are copied unchanged.
    const double spread = w0 * energy * (energy * energy - next * next);
    if (energy <= 0 || spread <= 0) {
        for (int l = 1; l <= harmonics; ++l)
            (*enhanced)[l] = amplitudes[l];
        return;
    }
    double after = 0;
    for (int l = 1; l <= harmonics; ++l) {
        double value = amplitudes[l];
        // The lowest eighth gets no weight: of 16 harmonics, 1 and 2 are passed over and 3 is the
        // first one weighted.
        if (value != 0 && 8 * l > harmonics) {
            const double envelope =
                0.96 * PI * (energy * energy + next * next - 2 * energy * next * cosines[l]);
            // `spread / envelope` follows the power of a one-pole spectrum, so the weight grows as
            // the square root of the amplitude over that smooth curve.
            double weight = std::sqrt(value) * std::pow(envelope / spread, 0.25);
            // These bounds hold before the energy is restored; the final scaling can carry a
            // harmonic's total change past them.
            weight = weight > 1.2 ? 1.2 : weight < 0.5 ? 0.5 : weight;
            value *= weight;
        }
        (*enhanced)[l] = value;
        after += value * value;
    }
    // With an energy of 100 before and 144 after, every harmonic is scaled by 10 / 12, the
    // unweighted low ones too.
    const double keep = after > 0 ? std::sqrt(energy / after) : 1.0;
    for (int l = 1; l <= harmonics; ++l)
        (*enhanced)[l] *= keep;
}

} // namespace dstar
