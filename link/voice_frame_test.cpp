/*
 * Pins the voice packet byte for byte and the numbering of end-of-stream frames. Packets are
 * compared as hex text, either with a written-out string or with the packet of another frame. The
 * reader is tested through the writer: a written packet must read back to the same bytes, and
 * copies of it with one thing changed must be refused.
 */
#include "link/voice_frame.h"

#include <gtest/gtest.h>

#include "testing/bytes.h"

namespace dstar {

namespace {

Bytes packetOf(const VoiceFrame& frame)
{
    // Four spare bytes of 0xAA follow the packet, so a writer that runs past its 27 bytes changes
    // one of them.
    Bytes packet(VOICE_PACKET_LENGTH + 4, 0xAA);
    EXPECT_EQ(writeVoicePacket(frame, packet.data()), VOICE_PACKET_LENGTH);
    for (size_t i = VOICE_PACKET_LENGTH; i < packet.size(); ++i)
        EXPECT_EQ(packet[i], 0xAA) << "byte " << i << " past the packet was touched";
    packet.resize(VOICE_PACKET_LENGTH);
    return packet;
}

TEST(VoicePacket, SilentFirstFrameOfASuperframe)
{
    VoiceFrame frame;
    frame.streamId = 0x1234;
    std::copy(VOICE_SILENCE.begin(), VOICE_SILENCE.end(), frame.payload.begin());
    const uint8_t sync[] = {0x55, 0x2D, 0x16}; // the slow-data sync of frame 0
    std::copy(sync, sync + 3, frame.payload.begin() + VOICE_LENGTH);
    // The stream identifier goes out high byte first, 12 34, after the band bytes 00 02 01 that
    // the constructor set; the 00 behind it is the sequence byte.
    EXPECT_EQ(hexText(packetOf(frame)),
              "44 53 56 54 20 00 15 09 20 00 02 01 12 34 00 9E 8D 32 88 26 1A 3F 61 E8 55 2D 16");
}

TEST(VoicePacket, ReadsBackWhatWasWrittenAndRefusesAnythingElse)
{
    VoiceFrame written;
    written.streamId = 0xBEEF;
    // Number 20 with END_OF_STREAM_FLAG: 0x14 | 0x40. Like band2 below, it differs from the
    // constructor's value, so a reader that left the field alone would fail.
    written.sequence = 0x54;
    written.band2 = 0x07;
    for (size_t i = 0; i < PAYLOAD_LENGTH; ++i)
        written.payload[i] = uint8_t(0xA0 + i);
    const Bytes packet = packetOf(written);
    const std::unique_ptr<VoiceFrame> read = readVoicePacket(packet.data(), packet.size());
    ASSERT_NE(read, nullptr);
    // Comparing the rewritten packet covers sequence, identifier, bands and payload at once, but
    // not the destination, which does not travel.
    EXPECT_EQ(hexText(packetOf(*read)), hexText(packet));

    struct Case {
        std::string name;
        Bytes bytes;
    };
    const Bytes shorter(packet.begin(), packet.end() - 1);
    // A whole valid packet plus one zero byte, so that the length alone is the reason to refuse
    // it.
    Bytes longer(packet.size() + 1, 0x00);
    std::copy(packet.begin(), packet.end(), longer.begin());
    Bytes headerKind = packet;
    headerKind[KIND_OFFSET] = PACKET_KIND_HEADER;
    Bytes otherMagic = packet;
    otherMagic[MAGIC_OFFSET] = 'X';
    const std::vector<Case> cases = {
        {"a byte short", shorter}, {"a byte long", longer}, {"the header kind", headerKind},
        {"not DSVT", otherMagic},  {"nothing", {}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(readVoicePacket(row.bytes.data(), row.bytes.size()), nullptr) << row.name;
}

TEST(VoicePacket, OnlyTheLow16BitsOfTheStreamIdTravel)
{
    VoiceFrame example;
    example.streamId = 0x1234;
    VoiceFrame wide;
    wide.streamId = 0xABCD1234;
    EXPECT_EQ(hexText(packetOf(wide)), hexText(packetOf(example)));
}

TEST(EndOfStream, AfterTheLastFrameOfASuperframe)
{
    VoiceFrame frame;
    frame.streamId = 0x1234;
    makeEndOfStream(frame, 20);
    EXPECT_EQ(hexText(packetOf(frame)),
              "44 53 56 54 20 00 15 09 20 00 02 01 12 34 40 55 55 55 55 C8 7A 00 00 00 00 00 00");
}

TEST(EndOfStream, TakesTheNumberAfterTheLastFrame)
{
    struct Row {
        const char* name;
        unsigned lastFrameNumber;
        uint8_t sequence;
    };
    // The first three rows count on by one: 7 gives 8, and 8 | 0x40 is 0x48. From 20 upward the
    // next number is 21 or more, so it becomes 0 and the flag stands alone as 0x40.
    const Row rows[] = {
        {"first frame", 0, 0x41}, {"mid superframe", 7, 0x48},    {"next to last", 19, 0x54},
        {"last frame", 20, 0x40}, {"beyond the count", 21, 0x40}, {"highest number", 31, 0x40},
    };
    for (const Row& row : rows) {
        VoiceFrame frame;
        makeEndOfStream(frame, row.lastFrameNumber);
        EXPECT_EQ(frame.sequence, row.sequence) << row.name;
        EXPECT_EQ(frame.payload, END_PATTERN) << row.name;
    }
}

} // namespace

} // namespace dstar
