/*
 * Builds a recording from one header packet and one voice packet, checks bytes at fixed places,
 * then walks it with the record parser, so that writer and reader are held to the same layout.
 */
#include "recording/recording_writer.h"

#include <gtest/gtest.h>

#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"
#include "testing/bytes.h"

namespace dstar {

namespace {

TEST(RecordingWriter, WritesTheHeadAndRecordsThatReadBack)
{
    // A header packet and a voice packet of the link, as a capture holds them.
    Bytes header(HEADER_PACKET_LENGTH);
    writeHeaderPacket(StreamHeader(), header.data());
    VoiceFrame frame;
    frame.sequence = 0x05;
    Bytes voice(VOICE_PACKET_LENGTH);
    writeVoicePacket(frame, voice.data());

    Bytes recording;
    appendRecordingHead(recording, 2);
    appendRecord(recording, header.data(), header.size());
    appendRecord(recording, voice.data(), voice.size());

    // The magic, the count 2 with its high byte first, then the length 56 (0x38) with its low byte
    // first.
    EXPECT_EQ(hexText(Bytes(recording.begin(), recording.begin() + 12)),
              "44 56 54 4F 4F 4C 00 00 00 02 38 00");
    // The head, then 2 + 56 and 2 + 27 bytes; the second record's length field is thus at 68.
    ASSERT_EQ(recording.size(), 10u + 58u + 29u);
    EXPECT_EQ(hexText(Bytes(recording.begin() + 68, recording.begin() + 70)), "1B 00");

    uint32_t count = 0;
    ASSERT_TRUE(readRecordingHead(recording.data(), recording.size(), count));
    EXPECT_EQ(count, 2u);
    size_t offset = RECORDING_HEAD_LENGTH;
    const RecordRead first = readRecordFrom(recording.data() + offset, recording.size() - offset);
    EXPECT_EQ(first.type, RECORD_HEADER);
    offset += first.size;
    const RecordRead second = readRecordFrom(recording.data() + offset, recording.size() - offset);
    EXPECT_EQ(second.type, RECORD_DATA);
    EXPECT_EQ(second.sequence, 0x05);
    offset += second.size;
    // Here offset equals the size, so the parser is given 0 bytes.
    EXPECT_EQ(readRecordFrom(recording.data() + offset, recording.size() - offset).stop,
              RecordingStop::END_OF_FILE);
}

} // namespace

} // namespace dstar
