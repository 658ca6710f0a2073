/*
 * Computes a radix-2 transform in place: the constructor prepares the twiddles and the reversed
 * indices, and forward() reorders the data by them and then merges ever longer transforms.
 */
#include "voice/fft.h"

#include <cmath>
#include <utility>

#include "voice/pi.h"

namespace dstar {

Fft::Fft(size_t size) : size_(size), twiddles_(size / 2), reversed_(size)
{
    // Half a turn is enough, as the butterflies get the other half by subtracting.
    for (size_t k = 0; k < size / 2; ++k)
        twiddles_[k] = std::polar(1.0f, static_cast<float>(-2.0 * PI * static_cast<double>(k) / size));
    size_t bits = 0;
    while ((size_t{1} << bits) < size)
        ++bits;
    // With size 8, bits is 3 and index 1 (001) goes to 4 (100).
    for (size_t i = 0; i < size; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = r;
    }
}

void Fft::forward(std::complex<float>* data) const
{
    for (size_t i = 0; i < size_; ++i) {
        // Each pair is swapped once; swapping again from its other end would undo it.
        if (i < reversed_[i])
            std::swap(data[i], data[reversed_[i]]);
    }
    // Butterflies of growing span; the twiddle of span `half` steps through the
    // table by size / (2 half).
    for (size_t half = 1; half < size_; half *= 2) {
        const size_t stride = size_ / (2 * half);
        for (size_t start = 0; start < size_; start += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                const std::complex<float> odd = twiddles_[j * stride] * data[start + j + half];
                // The difference comes first, since the next line overwrites data[start + j].
                data[start + j + half] = data[start + j] - odd;
                data[start + j] += odd;
            }
        }
    }
}

} // namespace dstar
