#ifndef LINK_PACKET_LAYOUT_H
#define LINK_PACKET_LAYOUT_H

// The gateway link packets, byte by byte. Both kinds open with the same 14 bytes:
//
//   0        4      5  6  7  8   9   10  11   12      13      14
//   "DSVT"   kind   00 15 09 20  b1  b2  b3   id high id low  sequence
//
// Header packet (kind 0x10, sequence byte 0x80), 56 bytes:
//   15 flag1  16 flag2  17 flag3  18 rpt2(8)  26 rpt1(8)  34 your(8)  42 my(8)
//   50 suffix(4)  54 checksum low  55 checksum high   (checksum over bytes 15..53)
//
// Voice packet (kind 0x20), 27 bytes:
//   15 AMBE voice (9)  24 slow data (3)
//
// A DVTOOL recording stores the same packets in its records, so its reader uses
// these offsets too.

#include <cstddef>
#include <cstdint>

namespace dstar {

constexpr uint8_t PACKET_MAGIC[4] = {'D', 'S', 'V', 'T'};
constexpr uint8_t PACKET_FIXED[4] = {0x00, 0x15, 0x09, 0x20};
constexpr uint8_t PACKET_KIND_HEADER = 0x10;
constexpr uint8_t PACKET_KIND_VOICE = 0x20;
constexpr uint8_t HEADER_SEQUENCE_BYTE = 0x80;

constexpr size_t MAGIC_OFFSET = 0;
constexpr size_t KIND_OFFSET = 4;
constexpr size_t FIXED_OFFSET = 5;
constexpr size_t BAND_OFFSET = 9;
constexpr size_t STREAM_ID_OFFSET = 12;
constexpr size_t SEQUENCE_OFFSET = 14;

constexpr size_t FLAGS_OFFSET = 15;
constexpr size_t RPT2_OFFSET = 18;
constexpr size_t RPT1_OFFSET = 26;
constexpr size_t YOUR_OFFSET = 34;
constexpr size_t MY_OFFSET = 42;
constexpr size_t SUFFIX_OFFSET = 50;
constexpr size_t CHECKSUM_OFFSET = 54;
constexpr uint8_t CHECKSUM_NONE = 0xFF; // in both bytes: the header carries no checksum
constexpr size_t HEADER_PACKET_LENGTH = 56;

constexpr size_t VOICE_OFFSET = 15;
constexpr size_t VOICE_PACKET_LENGTH = 27;

constexpr size_t CALLSIGN_LENGTH = 8;
constexpr size_t SUFFIX_LENGTH = 4;
constexpr size_t VOICE_LENGTH = 9;
constexpr size_t SLOW_DATA_LENGTH = 3;
constexpr size_t PAYLOAD_LENGTH = VOICE_LENGTH + SLOW_DATA_LENGTH;

// The radio header proper: flags, callsigns and suffix, the bytes the checksum covers.
constexpr size_t CHECKED_HEADER_LENGTH = CHECKSUM_OFFSET - FLAGS_OFFSET;
// Its fields with the checksum: the header packet from FLAGS_OFFSET on.
constexpr size_t HEADER_FIELDS_LENGTH = HEADER_PACKET_LENGTH - FLAGS_OFFSET;

// Whether bytes are a link packet of this kind: its length, "DSVT" and the kind byte.
inline bool isPacketOfKind(const uint8_t* bytes, size_t length, uint8_t kind)
{
    const size_t expected = kind == PACKET_KIND_HEADER ? HEADER_PACKET_LENGTH : VOICE_PACKET_LENGTH;
    if (length != expected || bytes[KIND_OFFSET] != kind)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        if (bytes[MAGIC_OFFSET + i] != PACKET_MAGIC[i])
            return false;
    }
    return true;
}

// The stream identifier of a packet of either kind (bytes 12 and 13).
inline uint16_t packetStreamId(const uint8_t* packet)
{
    return static_cast<uint16_t>(packet[STREAM_ID_OFFSET] << 8 | packet[STREAM_ID_OFFSET + 1]);
}

// Writes the 14 bytes that open both kinds of packet, and the sequence byte.
inline void writePacketPrefix(uint8_t* buffer, uint8_t kind, const uint8_t (&bands)[3], uint32_t streamId,
                              uint8_t sequence)
{
    for (size_t i = 0; i < 4; ++i) {
        buffer[MAGIC_OFFSET + i] = PACKET_MAGIC[i];
        buffer[FIXED_OFFSET + i] = PACKET_FIXED[i];
    }
    buffer[KIND_OFFSET] = kind;
    for (size_t i = 0; i < 3; ++i)
        buffer[BAND_OFFSET + i] = bands[i];
    buffer[STREAM_ID_OFFSET] = static_cast<uint8_t>(streamId >> 8);
    buffer[STREAM_ID_OFFSET + 1] = static_cast<uint8_t>(streamId);
    buffer[SEQUENCE_OFFSET] = sequence;
}

} // namespace dstar

#endif
