#ifndef AUDIO_HELD_SAMPLES_H
#define AUDIO_HELD_SAMPLES_H

#include <cstddef>
#include <vector>

namespace dstar {

// Samples made in pieces of one size (a spoken piece of text, a resampled chunk)
// and given out in pieces of another, from the oldest: what a source holds between
// the two.
class HeldSamples {
public:
    // How many are held and not yet taken.
    size_t count() const { return samples.size() - start; }
    // Up to most of the oldest samples not yet taken, into out; how many.
    size_t take(float* out, size_t most);
    // The samples not yet taken, those taken dropped: to add more at their end.
    std::vector<float>& untaken();

private:
    std::vector<float> samples;
    size_t start = 0; // of the first not yet taken
};

} // namespace dstar

#endif
