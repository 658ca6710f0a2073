/*
 * Turns a StreamHeader into the 56-byte header packet and back, and sends it. writeHeaderPacket
 * puts the fields in place first and then computes the checksum from the bytes in the buffer.
 * readHeaderPacket goes the other way: it checks the packet, takes the prefix values itself and
 * hands the rest to readHeaderFields, which, like checksumVerdictOf, counts from the first flag
 * byte and so needs no packet prefix.
 */
#include "link/stream_header.h"

#include <algorithm>

#include "link/udp_endpoint.h"

namespace dstar {

namespace {

// 0x1021 with its bits in reverse order: the CRC takes each byte low bit first, so the register
// shifts right.
constexpr uint16_t REVERSED_POLYNOMIAL = 0x8408;

// Entry i is what a register holding i becomes after eight single-bit steps. Entry 0x80 shifts
// down to 1 in seven steps, and the eighth gives 0x8408.
constexpr std::array<uint16_t, 256> makeChecksumTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t value = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ REVERSED_POLYNOMIAL)
                                : static_cast<uint16_t>(value >> 1);
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint16_t, 256> CHECKSUM_TABLE = makeChecksumTable();

template <size_t N>
void put(uint8_t* buffer, size_t offset, const std::array<uint8_t, N>& field)
{
    std::copy(field.begin(), field.end(), buffer + offset);
}

} // namespace

StreamHeader::StreamHeader()
    : streamId(0), band1(0x00), band2(0x02), band3(0x01), flag1(0x00), flag2(0x00), flag3(0x00),
      destAddress(0), destPort(0)
{
    myCall.fill(' ');
    mySuffix.fill(' ');
    yourCall.fill(' ');
    rpt1Call.fill(' ');
    rpt2Call.fill(' ');
}

uint16_t crc16X25(const uint8_t* bytes, size_t length)
{
    // The register starts as all ones and is inverted at the end, so a length of 0 gives 0xFFFF ^
    // 0xFFFF = 0.
    uint16_t value = 0xFFFF;
    for (size_t i = 0; i < length; ++i)
        value = static_cast<uint16_t>((value >> 8) ^ CHECKSUM_TABLE[(value ^ bytes[i]) & 0xFF]);
    return static_cast<uint16_t>(value ^ 0xFFFF);
}

size_t writeHeaderPacket(const StreamHeader& header, uint8_t* buffer)
{
    writePacketPrefix(buffer, PACKET_KIND_HEADER, {header.band1, header.band2, header.band3}, header.streamId,
                      HEADER_SEQUENCE_BYTE);
    buffer[FLAGS_OFFSET] = header.flag1;
    buffer[FLAGS_OFFSET + 1] = header.flag2;
    buffer[FLAGS_OFFSET + 2] = header.flag3;
    put(buffer, RPT2_OFFSET, header.rpt2Call);
    put(buffer, RPT1_OFFSET, header.rpt1Call);
    put(buffer, YOUR_OFFSET, header.yourCall);
    put(buffer, MY_OFFSET, header.myCall);
    put(buffer, SUFFIX_OFFSET, header.mySuffix);

    // Reads the bytes just written, so it must follow the field writes above. The low byte goes
    // first: 0xEE07 leaves as 07 EE.
    const uint16_t checksum = headerChecksum(buffer + FLAGS_OFFSET);
    buffer[CHECKSUM_OFFSET] = static_cast<uint8_t>(checksum);
    buffer[CHECKSUM_OFFSET + 1] = static_cast<uint8_t>(checksum >> 8);
    return HEADER_PACKET_LENGTH;
}

ChecksumVerdict checksumVerdictOf(const uint8_t* fields)
{
    const uint8_t low = fields[CHECKED_HEADER_LENGTH];
    const uint8_t high = fields[CHECKED_HEADER_LENGTH + 1];
    // The marker is looked at before anything is computed, so FF FF gives NONE whatever the other
    // bytes are.
    if (low == CHECKSUM_NONE && high == CHECKSUM_NONE)
        return ChecksumVerdict::NONE;
    const uint16_t checksum = headerChecksum(fields);
    return low == uint8_t(checksum) && high == uint8_t(checksum >> 8) ? ChecksumVerdict::OK
                                                                      : ChecksumVerdict::BAD;
}

void readHeaderFields(const uint8_t* fields, StreamHeader& header)
{
    header.flag1 = fields[0];
    header.flag2 = fields[1];
    header.flag3 = fields[2];
    // The packet's offsets, counted from its fields.
    const auto take = [fields](size_t packetOffset, auto& field) {
        // Repeater 2 at packet offset 18 becomes 18 - 15 = 3, right after the three flag bytes.
        const uint8_t* const start = fields + (packetOffset - FLAGS_OFFSET);
        std::copy(start, start + field.size(), field.begin());
    };
    take(RPT2_OFFSET, header.rpt2Call);
    take(RPT1_OFFSET, header.rpt1Call);
    take(YOUR_OFFSET, header.yourCall);
    take(MY_OFFSET, header.myCall);
    take(SUFFIX_OFFSET, header.mySuffix);
}

std::unique_ptr<StreamHeader> readHeaderPacket(const uint8_t* bytes, size_t length)
{
    // Must come first: the reads below use fixed offsets and do not look at length again.
    if (!isPacketOfKind(bytes, length, PACKET_KIND_HEADER))
        return nullptr;
    // The destination is not part of the packet, so destAddress and destPort stay 0.
    std::unique_ptr<StreamHeader> header(new StreamHeader);
    header->streamId = packetStreamId(bytes);
    header->band1 = bytes[BAND_OFFSET];
    header->band2 = bytes[BAND_OFFSET + 1];
    header->band3 = bytes[BAND_OFFSET + 2];
    readHeaderFields(bytes + FLAGS_OFFSET, *header);
    return header;
}

bool sendHeader(UdpEndpoint& endpoint, const StreamHeader& header)
{
    uint8_t packet[HEADER_PACKET_LENGTH];
    // Packed once, so the copies are the same bytes.
    const size_t length = writeHeaderPacket(header, packet);
    for (size_t copy = 0; copy < HEADER_COPIES; ++copy) {
        if (!endpoint.write(packet, length, header.destAddress, header.destPort))
            return false;
    }
    return true;
}

} // namespace dstar
