#ifndef RECORDING_RECORDING_LAYOUT_H
#define RECORDING_RECORDING_LAYOUT_H

// A DVTOOL recording, byte by byte:
//
//   0 "DVTOOL"   6 record count (4, big-endian; reading does not rely on it)   10 records
//
// Each record is a length L (2 bytes, little-endian) and a body of L bytes laid out
// as the gateway link packet of the same kind (link/packet_layout.h):
//
//   0 "DSVT"   4 type (0x10 header, any other value data)   5..13 not read
//   14 sequence byte   15 payload (L - 15 bytes: 41 in a header, 12 in a data record)
//
// Header payload: 0 flags (3)  3 rpt2 (8)  11 rpt1 (8)  19 your (8)  27 my (8)
//   35 suffix (4)  39 check value low  40 check value high (FF FF: none)
// Data payload: 9 voice bytes, then 3 slow-data bytes.

#include <cstddef>
#include <cstdint>

#include "link/packet_layout.h"

namespace dstar {

constexpr uint8_t RECORDING_MAGIC[6] = {'D', 'V', 'T', 'O', 'O', 'L'};
constexpr size_t RECORDING_MAGIC_LENGTH = sizeof RECORDING_MAGIC;
constexpr size_t RECORD_COUNT_LENGTH = 4;
constexpr size_t RECORDING_HEAD_LENGTH = RECORDING_MAGIC_LENGTH + RECORD_COUNT_LENGTH;

constexpr size_t RECORD_LENGTH_SIZE = 2;
// The body up to its payload: the packet prefix and the sequence byte.
constexpr size_t RECORD_PREFIX_LENGTH = VOICE_OFFSET;
constexpr size_t RECORD_TYPE_OFFSET = KIND_OFFSET;
constexpr size_t RECORD_SEQUENCE_OFFSET = SEQUENCE_OFFSET;
constexpr uint8_t RECORD_TYPE_HEADER = PACKET_KIND_HEADER;

// The largest payload a reader holds, and so the body lengths it can take.
constexpr size_t PAYLOAD_CAPACITY = 255;
constexpr size_t RECORD_LENGTH_MIN = RECORD_PREFIX_LENGTH;
constexpr size_t RECORD_LENGTH_MAX = RECORD_PREFIX_LENGTH + PAYLOAD_CAPACITY;

// Header payload offsets: the header packet's own, less the prefix.
constexpr size_t HEADER_PAYLOAD_LENGTH = HEADER_PACKET_LENGTH - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_FLAGS_OFFSET = FLAGS_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_RPT2_OFFSET = RPT2_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_RPT1_OFFSET = RPT1_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_YOUR_OFFSET = YOUR_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_MY_OFFSET = MY_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_SUFFIX_OFFSET = SUFFIX_OFFSET - RECORD_PREFIX_LENGTH;
constexpr size_t PAYLOAD_CHECK_OFFSET = CHECKSUM_OFFSET - RECORD_PREFIX_LENGTH;
constexpr uint8_t CHECK_VALUE_NONE = 0xFF; // both check bytes: the header has no check value

} // namespace dstar

#endif
