// The libFuzzer target: every input is an audio file for daplow's reader,
// resampler and encoder (see audio_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/audio/audio_fuzz.h"

using namespace dstar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzAudio(data, size);
    return 0;
}
