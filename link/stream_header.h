#ifndef LINK_STREAM_HEADER_H
#define LINK_STREAM_HEADER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/packet_layout.h"

namespace dstar {

class UdpEndpoint;

enum class ChecksumVerdict {
    OK,   // the header's checksum matches its bytes
    BAD,  // it does not
    NONE, // FF FF: the header carries no checksum
};

// The D-STAR radio header that opens every stream, with where it is sent. The
// callsign and suffix fields are fixed-width bytes (space-filled, no terminator);
// the checksum is not held but computed whenever a packet is written. Not copied:
// a header that changes owner travels as a std::unique_ptr.
class StreamHeader {
public:
    StreamHeader();
    StreamHeader(const StreamHeader&) = delete;
    StreamHeader& operator=(const StreamHeader&) = delete;

    uint32_t streamId; // only the low 16 bits travel
    uint8_t band1;
    uint8_t band2;
    uint8_t band3;
    uint8_t flag1;
    uint8_t flag2;
    uint8_t flag3;
    std::array<uint8_t, CALLSIGN_LENGTH> myCall;
    std::array<uint8_t, SUFFIX_LENGTH> mySuffix;
    std::array<uint8_t, CALLSIGN_LENGTH> yourCall;
    std::array<uint8_t, CALLSIGN_LENGTH> rpt1Call;
    std::array<uint8_t, CALLSIGN_LENGTH> rpt2Call;
    uint32_t destAddress; // IPv4, network byte order
    uint32_t destPort;    // only the low 16 bits are used
};

// CRC-16/X-25 of length bytes: the radio header's check value, and the check of
// the D-PRS sentence in the slow data.
uint16_t crc16X25(const uint8_t* bytes, size_t length);

// The check value of the radio header's flags, callsigns and suffix (the bytes a
// header packet carries at offsets 15 to 53): their CRC-16/X-25.
inline uint16_t headerChecksum(const uint8_t* bytes, size_t length = CHECKED_HEADER_LENGTH)
{
    return crc16X25(bytes, length);
}

// The fields are the HEADER_FIELDS_LENGTH bytes of a radio header as a header
// packet lays them out from FLAGS_OFFSET (and a recording's header record after
// its prefix): flags, callsigns, suffix, then the two checksum bytes.

// Whether the checksum that ends the fields matches them, or is none (FF FF).
ChecksumVerdict checksumVerdictOf(const uint8_t* fields);

// Sets the flags, callsigns and suffix of header from the fields; leaves the rest.
void readHeaderFields(const uint8_t* fields, StreamHeader& header);

// Writes the 56-byte header packet into buffer (at least HEADER_PACKET_LENGTH bytes)
// and returns its length.
size_t writeHeaderPacket(const StreamHeader& header, uint8_t* buffer);

// The header a 56-byte header packet carries, with its stream identifier and band
// bytes; null when bytes are not a header packet. The checksum is not checked:
// checksumVerdictOf(bytes + FLAGS_OFFSET) says whether it matches.
std::unique_ptr<StreamHeader> readHeaderPacket(const uint8_t* bytes, size_t length);

// How many copies of its header packet a stream begins with.
constexpr size_t HEADER_COPIES = 2;

// Sends the header packet HEADER_COPIES times, back to back, to the header's destination through
// an open endpoint. False as soon as one copy could not be sent (the endpoint has
// logged why); the second copy is not tried after a failed first.
bool sendHeader(UdpEndpoint& endpoint, const StreamHeader& header);

} // namespace dstar

#endif
