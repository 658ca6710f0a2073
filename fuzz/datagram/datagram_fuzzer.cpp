// The libFuzzer target: every input is a sequence of datagrams for dsvtdump's
// stream table (see datagram_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/datagram/datagram_fuzz.h"

using namespace dstar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDatagrams(data, size);
    return 0;
}
