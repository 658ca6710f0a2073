/*
 * Moves start on with each take and erases the taken samples only when untaken() is next called,
 * so that a take shifts nothing.
 */
#include "audio/held_samples.h"

#include <algorithm>

namespace dstar {

size_t HeldSamples::take(float* out, size_t most)
{
    const size_t taken = std::min(most, count());
    std::copy(samples.begin() + long(start), samples.begin() + long(start + taken), out);
    start += taken;
    return taken;
}

std::vector<float>& HeldSamples::untaken()
{
    samples.erase(samples.begin(), samples.begin() + long(start));
    start = 0;
    return samples;
}

} // namespace dstar
