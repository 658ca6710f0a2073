#ifndef VOICE_FFT_H
#define VOICE_FFT_H

// The codec's one discrete Fourier transform, of complex floats, through
// kissfft: forward for the speech analysis, inverse for the synthesis's noise.
// Its plans and its work buffer are made once, so that a transform allocates
// nothing. Holds the plans: not copied.

#include <complex>
#include <cstddef>
#include <vector>

namespace dstar {

class Fft {
public:
    // `size`: 2 or more (kissfft takes any; the codec's are powers of two).
    explicit Fft(size_t size);
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    size_t size() const { return size_; }

    // Replaces data[0 .. size) by sum x[n] e^(-2 pi i k n / size).
    void forward(std::complex<float>* data);
    // Replaces data[0 .. size) by sum X[k] e^(2 pi i k n / size), unscaled.
    void inverse(std::complex<float>* data);

private:
    void transform(void* plan, std::complex<float>* data);

    size_t size_;
    void* forward_; // kissfft's plans (kiss_fft_cfg)
    void* inverse_;
    std::vector<std::complex<float>> out_;
};

} // namespace dstar

#endif
