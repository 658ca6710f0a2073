/*
 * Wraps two kissfft plans of one size, one for each direction, behind an in-place interface. Both
 * directions write to the shared buffer `out_` and copy it back over the caller's data, so one
 * object can run only one transform at a time.
 */
#include "voice/fft.h"

#include <algorithm>
#include <kiss_fft.h>

namespace dstar {

// transform() casts pointers between the two types, which needs them to have the same size.
static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>),
              "kissfft's complex is std::complex<float>'s");

// The third argument selects the inverse; with no memory passed in, kissfft allocates the plans
// itself, and the destructor has to free them.
Fft::Fft(size_t size)
    : size_(size), forward_(kiss_fft_alloc(int(size), 0, nullptr, nullptr)),
      inverse_(kiss_fft_alloc(int(size), 1, nullptr, nullptr)), out_(size)
{
}

Fft::~Fft()
{
    kiss_fft_free(forward_);
    kiss_fft_free(inverse_);
}

void Fft::forward(std::complex<float>* data)
{
    transform(forward_, data);
}

void Fft::inverse(std::complex<float>* data)
{
    transform(inverse_, data);
}

void Fft::transform(void* plan, std::complex<float>* data)
{
    // Out of place: in place, kissfft would allocate a buffer of its own.
    kiss_fft(static_cast<kiss_fft_cfg>(plan), reinterpret_cast<const kiss_fft_cpx*>(data),
             reinterpret_cast<kiss_fft_cpx*>(out_.data()));
    std::copy(out_.begin(), out_.end(), data);
}

} // namespace dstar
