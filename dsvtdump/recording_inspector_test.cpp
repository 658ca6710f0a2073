/*
 * Feeds recordings built in memory to the inspector and checks what it says of them. Two tables
 * cover where and why reading stops and the wording of the value that stopped it; the other tests
 * look at the facts of the stream and at bytes that are no recording. Expected offsets are sums of
 * the three sizes below, so they hold only while RecordingBuilder writes records of those sizes.
 */
#include "dsvtdump/recording_inspector.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/recording_builder.h"

namespace dstar {

namespace {

constexpr size_t HEAD = 10;
// Two bytes of length, then a packet of 56 bytes; a data record has 27 in the same way.
constexpr size_t HEADER_RECORD = 2 + 56;
constexpr size_t DATA_RECORD = 2 + 27;

TEST(RecordingInspector, SaysWhereAndWhyReadingStops)
{
    struct Case {
        std::string name;
        RecordingBuilder recording;
        uint32_t headCount;
        size_t recordsFound;
        RecordingStop stop;
        size_t stopRecord;
        // Where the record that could not be taken begins, not where its bytes run out: with the
        // last record cut by 5, it is 10 + 58 + 2 * 29 = 126.
        size_t stopOffset;
        size_t frames;
    };
    const Bytes notPacket(27, 'X');
    // Reading does not look for a later good record: the frame after the length of 14 is not
    // counted, nor are the two after the second header. 14 and 271 lie just outside the range of
    // 15 to 270.
    const std::vector<Case> cases = {
        {"whole", RecordingBuilder(4).header().frames(0, 3), 4, 4, RecordingStop::END_OF_FILE, 5,
         HEAD + HEADER_RECORD + 3 * DATA_RECORD, 3},
        {"a head count that is wrong", RecordingBuilder(99).header().frames(0, 1), 99, 2,
         RecordingStop::END_OF_FILE, 3, HEAD + HEADER_RECORD + DATA_RECORD, 1},
        {"cut inside the last record", RecordingBuilder(4).header().frames(0, 3).cut(5), 4, 3,
         RecordingStop::CUT_SHORT, 4, HEAD + HEADER_RECORD + 2 * DATA_RECORD, 2},
        {"cut inside a length field", RecordingBuilder(3).header().frames(0, 1).append({0x1B}), 3, 2,
         RecordingStop::CUT_SHORT, 3, HEAD + HEADER_RECORD + DATA_RECORD, 1},
        {"a length of 14", RecordingBuilder(3).header().lengthAndPacket(14, Bytes(14, 0)).frames(0, 1), 3, 1,
         RecordingStop::LENGTH_OUT_OF_RANGE, 2, HEAD + HEADER_RECORD, 0},
        {"a length of 271", RecordingBuilder(3).header().frames(0, 1).lengthAndPacket(271, Bytes(271, 0)), 3,
         2, RecordingStop::LENGTH_OUT_OF_RANGE, 3, HEAD + HEADER_RECORD + DATA_RECORD, 1},
        {"a body that is not a link packet",
         RecordingBuilder(3).header().lengthAndPacket(27, notPacket).frames(0, 1), 3, 1,
         RecordingStop::BAD_SIGNATURE, 2, HEAD + HEADER_RECORD, 0},
        {"a second header", RecordingBuilder(6).header().frames(0, 2).header().frames(2, 2), 6, 3,
         RecordingStop::SECOND_HEADER, 4, HEAD + HEADER_RECORD + 2 * DATA_RECORD, 2},
        {"no records", RecordingBuilder(0), 0, 0, RecordingStop::END_OF_FILE, 1, HEAD, 0},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<RecordingInspection> inspection = inspectRecording(row.recording.bytes());
        ASSERT_TRUE(inspection->isRecording) << row.name;
        EXPECT_EQ(inspection->headCount, row.headCount) << row.name;
        EXPECT_EQ(inspection->recordsFound, row.recordsFound) << row.name;
        EXPECT_EQ(inspection->stop, row.stop) << row.name;
        EXPECT_EQ(inspection->stopRecord, row.stopRecord) << row.name;
        EXPECT_EQ(inspection->stopOffset, row.stopOffset) << row.name;
        // Has to hold before the two checks below, which go through the pointer; the row without
        // records gets an empty report too.
        ASSERT_NE(inspection->report, nullptr) << row.name;
        EXPECT_EQ(inspection->report->facts().frames, row.frames) << row.name;
        EXPECT_FALSE(inspection->report->facts().timed) << row.name;
    }
}

TEST(RecordingInspector, NamesTheValueThatStoppedReading)
{
    struct Case {
        std::string name;
        RecordingBuilder recording;
        std::string stopValue;
    };
    // The length is stored low byte first: 2C 01 is 44 + 1 * 256 = 300, refused for its range
    // although no body follows. The row with 00 FF has 15 bytes, the least allowed, so its length
    // passes and the signature is what stops it.
    const std::vector<Case> cases = {
        {"whole", RecordingBuilder(4).header().frames(0, 3), ""},
        {"cut inside the last record", RecordingBuilder(4).header().frames(0, 3).cut(5),
         "24 of its 29 bytes"},
        {"cut inside a length field", RecordingBuilder(3).header().frames(0, 1).append({0x1B}),
         "1 of its 2 length bytes"},
        {"a length of 14", RecordingBuilder(3).header().lengthAndPacket(14, Bytes(14, 0)).frames(0, 1),
         "length 14, outside 15 to 270"},
        {"a length of 300", RecordingBuilder(3).header().frames(0, 1).append({0x2C, 0x01}),
         "length 300, outside 15 to 270"},
        {"a body that is not a link packet", RecordingBuilder(3).header().lengthAndPacket(27, Bytes(27, 'X')),
         "found 58 58 58 58 (\"XXXX\") where \"DSVT\" belongs"},
        {"a signature of bytes that are not letters",
         RecordingBuilder(3).header().lengthAndPacket(
             15, {0x00, 0xFF, 'S', 'V', 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "found 00 FF 53 56 (\"..SV\") where \"DSVT\" belongs"},
        {"a second header", RecordingBuilder(6).header().frames(0, 2).header().frames(2, 2), ""},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<RecordingInspection> inspection = inspectRecording(row.recording.bytes());
        ASSERT_TRUE(inspection->isRecording) << row.name;
        EXPECT_EQ(inspection->stopValue, row.stopValue) << row.name;
    }
}

TEST(RecordingInspector, ReportsTheStreamTheRecordsMake)
{
    RadioHeader radio;
    radio.my = "N0CALL C";
    // The sequence numbers run 0, 1, 2, 5, as 0x42 is number 2 with the end mark 0x40 added. Four
    // data records make the four frames, and the jump from 2 to 5 counts as one error.
    const Bytes file =
        RecordingBuilder(5).header(radio, CheckValue::SWAPPED).frames(0, 2).data(0x42).data(0x05).bytes();
    const std::unique_ptr<RecordingInspection> inspection = inspectRecording(file);
    ASSERT_TRUE(inspection->isRecording);
    EXPECT_TRUE(inspection->beginsWithHeader);
    // Acceptance is a flag alone: the frames after the refused header are still read and counted.
    EXPECT_FALSE(inspection->headerAccepted) << "daplow refuses a header whose checksum is bad";
    const StreamFacts& facts = inspection->report->facts();
    ASSERT_NE(facts.header, nullptr);
    EXPECT_EQ(std::string(facts.header->myCall.begin(), facts.header->myCall.end()), "N0CALL C");
    EXPECT_EQ(facts.checksum, ChecksumVerdict::BAD);
    EXPECT_EQ(facts.frames, 4u);         // a recorded end mark is played as a frame
    EXPECT_EQ(facts.sequenceErrors, 1u); // 05 after 02
    EXPECT_FALSE(facts.ended);
}

TEST(RecordingInspector, TellsWhatIsNotARecording)
{
    struct Case {
        std::string name;
        Bytes bytes;
    };
    // The first two are shorter than the 10 bytes of a head; the third has the full length and
    // fails on its magic.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"a head cut short", textBytes("DVTOOL\x00\x00")},
        {"another magic", RecordingBuilder::raw(textBytes("DVTOOX")).append({0, 0, 0, 0}).bytes()},
    };
    for (const Case& row : cases) {
        const std::unique_ptr<RecordingInspection> inspection = inspectRecording(row.bytes);
        EXPECT_FALSE(inspection->isRecording) << row.name;
        EXPECT_EQ(inspection->report, nullptr) << row.name;
    }
    // A frame can come first: that is still a recording, just one that does not begin with a
    // header.
    const std::unique_ptr<RecordingInspection> voiceFirst =
        inspectRecording(RecordingBuilder(1).frames(0, 1).bytes());
    EXPECT_TRUE(voiceFirst->isRecording);
    EXPECT_FALSE(voiceFirst->beginsWithHeader);
    EXPECT_TRUE(
        inspectRecording(RecordingBuilder(1).header(RadioHeader(), CheckValue::NONE).bytes())->headerAccepted)
        << "a header without a checksum is played";
}

} // namespace

} // namespace dstar
