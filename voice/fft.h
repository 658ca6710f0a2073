#ifndef VOICE_FFT_H
#define VOICE_FFT_H

// A complex discrete Fourier transform of one power-of-two size, in place, for
// the speech analysis: its twiddle factors and bit reversal are computed once
// when made, so that each transform of a frame allocates nothing.

#include <complex>
#include <cstddef>
#include <vector>

namespace dstar {

class Fft {
public:
    // `size` must be a power of two, at least 2.
    explicit Fft(size_t size);

    size_t size() const { return size_; }

    // Replaces data[0 .. size) by its forward transform, sum x[n] e^(-2 pi i k n / size).
    void forward(std::complex<float>* data) const;

private:
    size_t size_;
    std::vector<std::complex<float>> twiddles_; // e^(-2 pi i k / size), k < size / 2
    std::vector<size_t> reversed_;              // each index with its bits reversed
};

} // namespace dstar

#endif
