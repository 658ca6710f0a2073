#ifndef VOICE_HARMONIC_ANALYSIS_H
#define VOICE_HARMONIC_ANALYSIS_H

// The spectrum of one speech frame and what the codec's model makes of it at
// a given pitch: the power of the band around each harmonic, and in each band
// of 500 Hz how far the spectrum is from harmonic lines (0 voiced, 1 noise).

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "voice/ambe_codec.h"
#include "voice/fft.h"

namespace dstar {

// The window of a frame's spectrum, centred on the frame's middle.
constexpr size_t SPECTRUM_WINDOW = 256;
constexpr size_t VOICING_BANDS = AMBE_VOICING_BANDS_COUNT;

struct HarmonicPowers {
    PerHarmonic<float> power{};                // [l]: mean square of the band around harmonic l
    std::array<float, VOICING_BANDS> noise{};  // per band: the share of its energy not on harmonic lines
    std::array<float, VOICING_BANDS> energy{}; // per band: its mean square
    float total = 0;                           // the frame's mean square, 0 to 4 kHz
};

class HarmonicAnalysis {
public:
    HarmonicAnalysis();

    // Takes the frame: `centre[-SPECTRUM_WINDOW / 2 .. SPECTRUM_WINDOW / 2)`.
    void setFrame(const float* centre);

    // The model at the fundamental `f0` (cycles a sample) with `harmonics`
    // lines; the power of those beyond AMBE_MAX_HARMONICS counts in their
    // band's only.
    void measure(double f0, int harmonics, HarmonicPowers* out) const;

    // The sum of each harmonic's fit error: lower for a better fundamental.
    float misfit(double f0, int harmonics) const;

private:
    // The window's transform, `offset` bins from its centre.
    float windowAt(double offset) const;
    // Fits harmonic lines to the bins of [lowBin, highBin); returns the bins'
    // energy and gives what the line at `bin` leaves of it.
    float fit(double bin, int lowBin, int highBin, float* error) const;

    Fft fft_;
    std::vector<float> window_;
    std::vector<float> windowTransform_; // at WINDOW_STEPS a bin, from 0
    float windowEnergy_ = 0;             // sum of the window's squares
    std::vector<std::complex<float>> spectrum_;
};

} // namespace dstar

#endif
