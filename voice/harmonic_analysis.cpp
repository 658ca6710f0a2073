/*
 * Measures how well harmonics of a given pitch explain a windowed stretch of signal. The
 * constructor tabulates the window and its transform; setFrame takes the spectrum of one stretch,
 * and must come before measure or misfit, which only read it and can be called for many pitches.
 * Both split the spectrum into one band a harmonic and leave each to fit, which compares it with
 * the window's transform centred on the harmonic.
 */
#include "voice/harmonic_analysis.h"

#include <algorithm>
#include <cmath>

#include "voice/pi.h"

namespace dstar {

namespace {

// Twice the window, so half the input is zeros and the bins lie twice as close.
constexpr size_t TRANSFORM_SIZE = 2 * SPECTRUM_WINDOW;
constexpr int WINDOW_STEPS = 16; // table entries a bin
constexpr int WINDOW_REACH = 6;  // bins beyond which the window's transform counts as 0

} // namespace

HarmonicAnalysis::HarmonicAnalysis()
    : fft_(TRANSFORM_SIZE), window_(SPECTRUM_WINDOW), windowTransform_(WINDOW_REACH * WINDOW_STEPS + 2),
      spectrum_(TRANSFORM_SIZE)
{
    // A Hann window, its middle at sample SPECTRUM_WINDOW / 2.
    for (size_t n = 0; n < SPECTRUM_WINDOW; ++n) {
        // Dividing by the full length makes the window symmetric about its middle sample; sample
        // 0, which has no partner, has weight 0.
        window_[n] = float(0.5 - 0.5 * std::cos(2 * PI * double(n) / SPECTRUM_WINDOW));
        windowEnergy_ += window_[n] * window_[n];
    }
    // Its transform is real, the time origin being its middle.
    for (size_t i = 0; i < windowTransform_.size(); ++i) {
        const double bins = double(i) / WINDOW_STEPS;
        double sum = 0;
        for (size_t n = 0; n < SPECTRUM_WINDOW; ++n) {
            const double m = double(n) - double(SPECTRUM_WINDOW / 2);
            sum += window_[n] * std::cos(2 * PI * m * bins / TRANSFORM_SIZE);
        }
        windowTransform_[i] = float(sum);
    }
}

// Reads SPECTRUM_WINDOW / 2 samples before `centre` and as many from it on, so all of these must
// exist.
void HarmonicAnalysis::setFrame(const float* centre)
{
    // The buffer still holds the last frame's spectrum; the part the window does not reach must be
    // zero.
    std::fill(spectrum_.begin(), spectrum_.end(), std::complex<float>());
    const int half = int(SPECTRUM_WINDOW / 2);
    // Samples before the centre wrap to the end of the buffer (m = -1 goes to the last entry).
    // This puts the time origin at the window's middle, as the real-valued table requires.
    for (int m = -half; m < half; ++m)
        spectrum_[size_t((m + int(TRANSFORM_SIZE)) % int(TRANSFORM_SIZE))] =
            centre[m] * window_[size_t(m + half)];
    fft_.forward(spectrum_.data());
}

float HarmonicAnalysis::windowAt(double offset) const
{
    // Linear interpolation in a symmetric table: an offset of -1.53125 gives 24.5, halfway between
    // entries 24 and 25. The table's two extra entries let an offset of exactly 6 still read its
    // upper neighbour.
    const double at = std::fabs(offset) * WINDOW_STEPS;
    const size_t i = size_t(at);
    if (i + 1 >= windowTransform_.size())
        return 0;
    const float frac = float(at - double(i));
    return windowTransform_[i] + frac * (windowTransform_[i + 1] - windowTransform_[i]);
}

// Fits one complex amplitude to the bins by least squares; `error` is the energy it leaves. Bins 4
// and 2 against weights 1 and 2 have energy 20 and projection 8, so 20 - 64 / 5 = 7.2 is left. An
// empty range gives 0 for both.
float HarmonicAnalysis::fit(double bin, int lowBin, int highBin, float* error) const
{
    float energy = 0, wSquares = 0;
    std::complex<float> projection;
    for (int k = lowBin; k < highBin; ++k) {
        const std::complex<float> s = spectrum_[size_t(k)];
        const float w = windowAt(double(k) - bin);
        energy += std::norm(s);
        projection += s * w;
        wSquares += w * w;
    }
    *error = wSquares > 0 ? std::max(0.0f, energy - std::norm(projection) / wSquares) : energy;
    return energy;
}

void HarmonicAnalysis::measure(double f0, int harmonics, HarmonicPowers* out) const
{
    // A bin's energy as a mean square of the signal: Parseval's sum over both
    // halves of the spectrum, over the window's weight.
    const float scale = 2.0f / (float(TRANSFORM_SIZE) * windowEnergy_);
    const double spacing = f0 * TRANSFORM_SIZE;
    const int top = int(TRANSFORM_SIZE / 2);
    out->power.fill(0.0f);
    out->noise.fill(0);
    out->energy.fill(0);
    out->total = 0;
    std::array<float, VOICING_BANDS> errors{};
    for (int l = 1; l <= harmonics; ++l) {
        // A band's upper edge is the next one's lower edge, so no bin counts twice: at a spacing
        // of 10.3, harmonic 3 takes bins 26 to 36 and harmonic 4 starts at 37. The clamp leaves
        // out bin 0.
        const int low = std::clamp(int(std::ceil((l - 0.5) * spacing)), 1, top);
        // The last harmonic also takes the bins up to the top, so `total` covers the whole
        // spectrum above bin 0.
        const int high = l == harmonics ? top : std::clamp(int(std::ceil((l + 0.5) * spacing)), 1, top);
        float error = 0;
        const float energy = fit(l * spacing, low, high, &error) * scale;
        // Harmonics beyond the array still count in their band and in the total.
        if (l <= AMBE_MAX_HARMONICS)
            out->power[size_t(l)] = energy;
        const size_t band = size_t(harmonicBand(l, float(f0)));
        out->energy[band] += energy;
        errors[band] += error * scale;
        out->total += energy;
    }
    // A band without energy counts as all noise, which also avoids dividing by 0.
    for (size_t b = 0; b < VOICING_BANDS; ++b)
        out->noise[b] = out->energy[b] > 0 ? std::min(1.0f, errors[b] / out->energy[b]) : 1.0f;
}

float HarmonicAnalysis::misfit(double f0, int harmonics) const
{
    const double spacing = f0 * TRANSFORM_SIZE;
    const int top = int(TRANSFORM_SIZE / 2);
    float sum = 0;
    for (int l = 1; l <= harmonics; ++l) {
        const int low = std::clamp(int(std::ceil((l - 0.5) * spacing)), 1, top);
        // Unlike in measure, the last band ends half a spacing above its harmonic, so bins beyond
        // it add nothing. The sum is also left unscaled, so it does not compare with measure's
        // figures.
        const int high = std::clamp(int(std::ceil((l + 0.5) * spacing)), 1, top);
        float error = 0;
        fit(l * spacing, low, high, &error);
        sum += error;
    }
    return sum;
}

} // namespace dstar
