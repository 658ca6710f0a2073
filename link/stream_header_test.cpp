/*
 * Pins the header packet byte for byte, then checks reading it back, what its checksum covers and
 * how it is sent. Most tests fill a header with fillExample, turn it into bytes with packetOf and
 * compare the hex text. The two sending tests open a real UDP endpoint: one collects the datagrams
 * at a local receiver, the other provokes a failed send and counts the log lines it leaves.
 */
#include "link/stream_header.h"

#include <gtest/gtest.h>

#include "link/callsign.h"
#include "link/udp_endpoint.h"
#include "testing/bytes.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"

namespace dstar {

namespace {

// The routing of a text message from N0CALL B, with stream identifier 0x1234.
void fillExample(StreamHeader& header)
{
    header.streamId = 0x1234;
    fillCallsignField(header.rpt2Call, "N0CALL B");
    fillCallsignField(header.myCall, "N0CALL B");
    fillCallsignField(header.rpt1Call, "N0CALL G");
    fillCallsignField(header.yourCall, "CQCQCQ  ");
    fillCallsignField(header.mySuffix, "INFO");
}

Bytes packetOf(const StreamHeader& header)
{
    // Eight guard bytes of 0xAA follow the packet; a write past its 56 bytes would change one of
    // them.
    Bytes packet(HEADER_PACKET_LENGTH + 8, 0xAA);
    EXPECT_EQ(writeHeaderPacket(header, packet.data()), HEADER_PACKET_LENGTH);
    for (size_t i = HEADER_PACKET_LENGTH; i < packet.size(); ++i)
        EXPECT_EQ(packet[i], 0xAA) << "byte " << i << " past the packet was touched";
    packet.resize(HEADER_PACKET_LENGTH);
    return packet;
}

TEST(HeaderChecksum, GivesThePublishedCheckValueOfCrc16X25)
{
    // The nine digits are the customary test input for CRC variants. The length is passed because
    // the default, the 39 checked header bytes, would run past them.
    const Bytes digits = textBytes("123456789");
    EXPECT_EQ(headerChecksum(digits.data(), digits.size()), 0x906E);
}

TEST(HeaderPacket, DefaultHeader)
{
    const StreamHeader header;
    // 15 prefix bytes ending in the sequence byte 80, three zero flags, 36 spaces for four
    // callsigns and the suffix, then checksum 0x38B6, low byte first.
    EXPECT_EQ(hexText(packetOf(header)),
              "44 53 56 54 10 00 15 09 20 00 02 01 00 00 80 00 00 00 "
              "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
              "20 20 20 20 20 20 20 20 20 20 20 20 B6 38");
}

TEST(HeaderPacket, WorkedExample)
{
    StreamHeader header;
    fillExample(header);
    // The two byte orders differ: stream identifier 0x1234 stands as 12 34, checksum 0xEE07 as 07
    // EE.
    EXPECT_EQ(hexText(packetOf(header)),
              "44 53 56 54 10 00 15 09 20 00 02 01 12 34 80 00 00 00 4E 30 43 41 4C 4C 20 42 "
              "4E 30 43 41 4C 4C 20 47 43 51 43 51 43 51 20 20 4E 30 43 41 4C 4C 20 42 49 4E "
              "46 4F 07 EE");
}

TEST(HeaderPacket, ReadsBackWhatWasWrittenAndRefusesAnythingElse)
{
    StreamHeader written;
    fillExample(written);
    // Values other than the constructor's, so a reader that left these two fields alone would not
    // pass.
    written.flag1 = 0x40;
    written.band1 = 0x07;
    const Bytes packet = packetOf(written);
    const std::unique_ptr<StreamHeader> read = readHeaderPacket(packet.data(), packet.size());
    ASSERT_NE(read, nullptr);
    // Packing the read header again compares the whole packet at once. The destination is not
    // covered, since it does not travel.
    EXPECT_EQ(hexText(packetOf(*read)), hexText(packet));

    struct Case {
        std::string name;
        Bytes bytes;
    };
    // Each bad packet differs from the good one in a single respect: 55 bytes, 57 bytes, the kind
    // or the fourth magic byte. The empty case must be refused without a byte being read.
    const Bytes shorter(packet.begin(), packet.end() - 1);
    Bytes longer(packet.size() + 1, 0x00);
    std::copy(packet.begin(), packet.end(), longer.begin());
    Bytes voiceKind = packet;
    voiceKind[KIND_OFFSET] = PACKET_KIND_VOICE;
    Bytes otherMagic = packet;
    otherMagic[MAGIC_OFFSET + 3] = 'X';
    const std::vector<Case> cases = {
        {"a byte short", shorter}, {"a byte long", longer}, {"the voice kind", voiceKind},
        {"not DSVT", otherMagic},  {"nothing", {}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(readHeaderPacket(row.bytes.data(), row.bytes.size()), nullptr) << row.name;
}

TEST(HeaderPacket, OnlyTheLow16BitsOfTheStreamIdTravel)
{
    StreamHeader example;
    fillExample(example);
    StreamHeader wide;
    fillExample(wide);
    wide.streamId = 0xABCD1234;
    EXPECT_EQ(hexText(packetOf(wide)), hexText(packetOf(example)));
}

TEST(HeaderPacket, ChecksumCoversTheRadioHeaderOnly)
{
    StreamHeader header;
    fillExample(header);
    const Bytes packet = packetOf(header);
    // Offsets 15 to 53, one flipped bit at a time on a fresh copy. A CRC changes with any
    // single-bit change, so an unchanged value would mean that the byte is not covered.
    for (size_t offset = FLAGS_OFFSET; offset < CHECKSUM_OFFSET; ++offset) {
        Bytes changed = packet;
        changed[offset] ^= 0x01;
        EXPECT_NE(headerChecksum(changed.data() + FLAGS_OFFSET), 0xEE07) << "offset " << offset;
    }

    // Both values lie ahead of FLAGS_OFFSET, so the checksum must stay 0xEE07.
    header.streamId = 0xFFFF;
    header.band1 = 0x7F;
    const Bytes routed = packetOf(header);
    EXPECT_EQ(routed[54], 0x07);
    EXPECT_EQ(routed[55], 0xEE);
}

TEST(SendHeader, SendsTwoIdenticalCopies)
{
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    UdpEndpoint endpoint(wxEmptyString);
    ASSERT_TRUE(endpoint.open());
    StreamHeader header;
    fillExample(header);
    header.destAddress = UdpEndpoint::lookup("127.0.0.1");
    header.destPort = receiver.port();

    EXPECT_TRUE(sendHeader(endpoint, header));
    endpoint.close();

    // Asks for one datagram more than expected, so that a third copy would show.
    const std::vector<Datagram> datagrams = receiver.receive(3, 200);
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_EQ(datagrams[0].bytes, packetOf(header));
    EXPECT_EQ(datagrams[1].bytes, packetOf(header));
}

TEST(SendHeader, StopsAtAFailedFirstCopy)
{
    LogCapture log;
    UdpEndpoint endpoint(wxEmptyString);
    ASSERT_TRUE(endpoint.open());
    StreamHeader header;
    header.destAddress = ADDRESS_NONE; // broadcast, refused on a socket not allowed to
    header.destPort = 9;

    EXPECT_FALSE(sendHeader(endpoint, header));
    endpoint.close();
    // A second attempt would log a second line; exactly one shows that sendHeader returned after
    // the first.
    EXPECT_EQ(log.count("Error returned from sendto (port: 0), err: "), 1u) << log.text();
}

} // namespace

} // namespace dstar
