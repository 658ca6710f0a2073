// The libFuzzer target: every input is a text for daplow -say (see say_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/say/say_fuzz.h"

using namespace dstar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSpokenText(data, size);
    return 0;
}
