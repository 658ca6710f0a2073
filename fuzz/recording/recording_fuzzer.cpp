// The libFuzzer target: every input is a set of recordings for the reader and the
// sequence (see recording_fuzz.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <wx/init.h>

#include "fuzz/recording/recording_fuzz.h"

using namespace dstar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer library;
    if (!library.IsOk()) {
        std::fputs("recording fuzzer: failed to initialise the wxWidgets library\n", stderr);
        std::abort(); // libFuzzer goes on whatever this returns
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRecordings(data, size);
    return 0;
}
