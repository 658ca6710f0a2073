#ifndef FUZZ_RECORDING_RECORDING_FUZZ_H
#define FUZZ_RECORDING_RECORDING_FUZZ_H

// Drives the recording reader and the recording sequence over arbitrary bytes, as
// a fuzzer hands them out. The input is cut at each FILE_SEPARATOR into at most
// MAX_FILES recordings (the last one takes the rest); each is read to its end with
// a reader of its own, then all are played with a sequence in the order given.
// Aborts with a line on standard error when the reader claims more records than
// the bytes can hold, plays other records or frames than the reader of records
// from bytes finds in them (a frame being its record's body and sequence byte),
// or when the sequence does not play exactly what the readers
// found: whether the first file opens, its header, every frame in order, and
// where the stream ends. Each file is also read as dsvtdump -r -A reads it, its
// voice decoded into a WAV file in memory: it aborts when the decoder gives
// parameters that are not finite or not one a harmonic, or the file or the
// report's counts are not the frames played and the slots lost between them.
// Needs the library initialised; logs nothing.

#include <cstddef>
#include <cstdint>

namespace dstar {

constexpr char FILE_SEPARATOR[] = "\n--next--\n";
constexpr size_t FILE_SEPARATOR_LENGTH = sizeof FILE_SEPARATOR - 1;
constexpr size_t MAX_FILES = 4;

void fuzzRecordings(const uint8_t* data, size_t size);

} // namespace dstar

#endif
