#ifndef VOICE_INVERSE_FFT_H
#define VOICE_INVERSE_FFT_H

// An inverse discrete Fourier transform of a power-of-two size, with its
// twiddles and bit-reversed order computed once: x[n] = sum of X[k] e^(2 pi i k n / N),
// unscaled. The synthesis shapes its noise with it.

#include <complex>
#include <cstddef>
#include <vector>

namespace dstar {

class InverseFft {
public:
    explicit InverseFft(size_t size); // size: a power of two, 2 or more

    size_t size() const { return twiddles_.size() * 2; }

    // Transforms `values` (size() of them) in place.
    void transform(std::complex<double>* values) const;

private:
    std::vector<std::complex<double>> twiddles_; // e^(2 pi i k / size), k < size / 2
    std::vector<size_t> reversed_;
};

} // namespace dstar

#endif
