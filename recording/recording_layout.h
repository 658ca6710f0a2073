#ifndef RECORDING_RECORDING_LAYOUT_H
#define RECORDING_RECORDING_LAYOUT_H

// A DVTOOL recording, byte by byte:
//
//   0 "DVTOOL"   6 record count (4, big-endian; reading does not rely on it)   10 records
//
// Each record is a length L (2 bytes, little-endian) and a packet of L bytes laid
// out as the gateway link packet of the same kind (link/packet_layout.h):
//
//   0 "DSVT"   4 type (0x10 header, any other value data)   5..13 not read
//   14 sequence byte   15 body (L - 15 bytes: 41 in a header, 12 in a data record)
//
// Header body: the header packet's fields from its flags on, checksum included
//   (HEADER_FIELDS_LENGTH bytes; FF FF: none).
// Data body: the frame's payload, 9 voice bytes, then 3 slow-data bytes.

#include <cstddef>
#include <cstdint>

#include "link/packet_layout.h"

namespace dstar {

constexpr uint8_t RECORDING_MAGIC[6] = {'D', 'V', 'T', 'O', 'O', 'L'};
constexpr size_t RECORDING_MAGIC_LENGTH = sizeof RECORDING_MAGIC;
constexpr size_t RECORD_COUNT_LENGTH = 4;
constexpr size_t RECORDING_HEAD_LENGTH = RECORDING_MAGIC_LENGTH + RECORD_COUNT_LENGTH;

constexpr size_t RECORD_LENGTH_SIZE = 2;
// The packet up to its body: the link packet's prefix and the sequence byte.
constexpr size_t RECORD_PREFIX_LENGTH = VOICE_OFFSET;
constexpr size_t RECORD_TYPE_OFFSET = KIND_OFFSET;
constexpr size_t RECORD_SEQUENCE_OFFSET = SEQUENCE_OFFSET;
constexpr uint8_t RECORD_TYPE_HEADER = PACKET_KIND_HEADER;

// The largest body a reader holds, and so the packet lengths it can take.
constexpr size_t RECORD_BODY_CAPACITY = 255;
constexpr size_t RECORD_LENGTH_MIN = RECORD_PREFIX_LENGTH;
constexpr size_t RECORD_LENGTH_MAX = RECORD_PREFIX_LENGTH + RECORD_BODY_CAPACITY;

static_assert(RECORD_PREFIX_LENGTH == FLAGS_OFFSET, "a header record's body is the header packet's fields");

} // namespace dstar

#endif
