/*
 * Computes the transform by radix-2 butterflies: values are put in bit-reversed order, then blocks
 * of 1, 2, 4 and so on are merged in pairs until one spans the whole array.
 */
#include "voice/inverse_fft.h"

#include <cmath>
#include <utility>

#include "voice/pi.h"

namespace dstar {

InverseFft::InverseFft(size_t size) : twiddles_(size / 2), reversed_(size)
{
    const double turn = 2 * PI / static_cast<double>(size);
    for (size_t k = 0; k < size / 2; ++k)
        twiddles_[k] = std::polar(1.0, turn * static_cast<double>(k));
    int bits = 0;
    while ((size_t{1} << bits) < size)
        ++bits;
    for (size_t i = 0; i < size; ++i) {
        size_t mirrored = 0;
        // For size 8, index 1 (001) goes to 4 (100).
        for (int b = 0; b < bits; ++b)
            mirrored |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = mirrored;
    }
}

void InverseFft::transform(std::complex<double>* values) const
{
    const size_t n = size();
    for (size_t i = 0; i < n; ++i) {
        // Swapping only when i is the smaller index exchanges each pair once; a second swap would
        // undo it.
        if (i < reversed_[i])
            std::swap(values[i], values[reversed_[i]]);
    }
    for (size_t span = 1; span < n; span *= 2) {
        const size_t stride = n / (2 * span);
        for (size_t start = 0; start < n; start += 2 * span) {
            for (size_t k = 0; k < span; ++k) {
                // Kept in a local, as the next line overwrites its source.
                const std::complex<double> odd = values[start + k + span] * twiddles_[k * stride];
                values[start + k + span] = values[start + k] - odd;
                values[start + k] += odd;
            }
        }
    }
}

} // namespace dstar
