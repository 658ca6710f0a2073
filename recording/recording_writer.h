#ifndef RECORDING_RECORDING_WRITER_H
#define RECORDING_RECORDING_WRITER_H

// Writes DVTOOL recordings into memory, well formed: the head, then records whose
// length field says the length of their body. What a caller does with the bytes
// (a file, a test's fixture) is its own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dstar {

// Appends the head: the magic and the record count (big-endian).
void appendRecordingHead(std::vector<uint8_t>& recording, uint32_t recordCount);

// Appends one record: its length (little-endian) and its body, a link packet or
// anything up to 65535 bytes.
void appendRecord(std::vector<uint8_t>& recording, const uint8_t* body, size_t length);

} // namespace dstar

#endif
