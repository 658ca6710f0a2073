/*
 * Feeds records built in memory through the parser into a Replay and checks what comes out. The
 * cases cover where a header may stand, how a stop persists, how short bodies are filled and which
 * stream identifier is kept. Many of them are compared as a short text trace, which shows the
 * order of play and the stop at once.
 */
#include "recording/replay.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/recording_builder.h"

namespace dstar {

namespace {

// What a replay plays of a recording in memory: "H" for a header daplow plays,
// "h" for one it refuses, "F" and the sequence byte for a frame, then the stop.
std::string trace(const RecordingBuilder& recording)
{
    const Bytes& bytes = recording.bytes();
    Replay replay;
    std::string result;
    for (size_t offset = RECORDING_HEAD_LENGTH;;) {
        // At the end of the bytes the length passed is 0, which the parser answers with a stop, so
        // the loop ends there at the latest.
        const RecordRead record = readRecordFrom(bytes.data() + offset, bytes.size() - offset);
        const PlayedRecord played = replay.play(record);
        if (played.type == RECORD_NONE)
            return result + "stop " + std::to_string(int(played.stop));
        // The frame pointer is set for RECORD_DATA alone, so the type has to be tested before it
        // is followed.
        result += played.type == RECORD_HEADER ? (played.headerAccepted ? "H " : "h ")
                                               : "F" + hexText({played.frame->sequence}) + " ";
        // The size counts the length field too, so this lands on the next record's length.
        offset += record.size;
    }
}

// The stops are compared as enum numbers, matching what trace appends.
const std::string END = "stop " + std::to_string(int(RecordingStop::END_OF_FILE));
const std::string SECOND = "stop " + std::to_string(int(RecordingStop::SECOND_HEADER));
const std::string CUT = "stop " + std::to_string(int(RecordingStop::CUT_SHORT));

TEST(Replay, PlaysAHeaderOnlyFirstAndEndsTheFileAtAnother)
{
    const Bytes radio = RadioHeader().bytes();
    struct Case {
        std::string name;
        RecordingBuilder recording;
        std::string trace;
    };
    // The flag is the bit 0x40: 0x54 gives 14, 0xFF gives BF, 0x80 stays and 0x40 gives 00.
    // Cutting one byte spoils the second frame, so F00 is the last one played. A refused header
    // gives "h" and does not end the file.
    const std::vector<Case> cases = {
        {"header and frames", RecordingBuilder().header().frames(0, 2), "H F00 F01 " + END},
        {"frames alone", RecordingBuilder().frames(0, 2), "F00 F01 " + END},
        {"a later header ends the file", RecordingBuilder().header().data(0).header().data(1),
         "H F00 " + SECOND},
        {"two headers", RecordingBuilder().header().header().data(0), "H " + SECOND},
        {"a header after a first frame", RecordingBuilder().data(7).header().data(8), "F07 " + SECOND},
        {"a record cut short", RecordingBuilder().header().frames(0, 2).cut(1), "H F00 " + CUT},
        {"the end-of-stream flag cleared, the rest kept",
         RecordingBuilder().data(0x54).data(0xFF).data(0x80).data(0x40), "F14 FBF F80 F00 " + END},
        {"a bad checksum", RecordingBuilder().header(RadioHeader(), CheckValue::SWAPPED), "h " + END},
        {"no checksum", RecordingBuilder().header(RadioHeader(), CheckValue::NONE), "H " + END},
        {"the checksum missing: read as 00 00", RecordingBuilder().record(0x10, 0x80, radio), "h " + END},
    };
    for (const Case& row : cases)
        EXPECT_EQ(trace(row.recording), row.trace) << row.name;
}

TEST(Replay, StaysEndedOnceEnded)
{
    // The data record after the second header is well formed, so a stop at the third call can come
    // only from the state Replay keeps.
    const Bytes file = RecordingBuilder().header().header().data(0).bytes();
    Replay replay;
    size_t offset = RECORDING_HEAD_LENGTH;
    RecordRead record = readRecordFrom(file.data() + offset, file.size() - offset);
    EXPECT_EQ(replay.play(record).type, RECORD_HEADER);
    offset += record.size;
    record = readRecordFrom(file.data() + offset, file.size() - offset);
    EXPECT_EQ(replay.play(record).stop, RecordingStop::SECOND_HEADER);
    offset += record.size;
    record = readRecordFrom(file.data() + offset, file.size() - offset);
    // Shows that the parser had no complaint about this record.
    ASSERT_EQ(record.type, RECORD_DATA);
    const PlayedRecord after = replay.play(record);
    EXPECT_EQ(after.type, RECORD_NONE);
    EXPECT_EQ(after.stop, RecordingStop::SECOND_HEADER);
    // The first header counts; the second header and the data record after it do not.
    EXPECT_EQ(replay.recordsPlayed(), 1u);
}

TEST(Replay, FillsWhatAShortBodyLacksWithZero)
{
    const Bytes twelve = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
    // 52 bytes in all, of which the last 40 must not reach the payload.
    Bytes longer = twelve;
    longer.insert(longer.end(), 40, 0xEE);
    struct Case {
        std::string name;
        Bytes body;
        Bytes payload;
    };
    const std::vector<Case> cases = {
        {"12 bytes", twelve, twelve},
        {"longer: the first 12", longer, twelve},
        {"5 bytes: the rest 0",
         Bytes(twelve.begin(), twelve.begin() + 5),
         {0x01, 0x02, 0x03, 0x04, 0x05, 0, 0, 0, 0, 0, 0, 0}},
        {"empty: all 0", {}, Bytes(12, 0x00)},
    };
    for (const Case& row : cases) {
        // The buffer the record is read from holds other bytes past the body.
        Bytes file = RecordingBuilder().data(0x02, row.body).bytes();
        // A copy that ran past the body would bring EE into the payload where 0 is expected.
        file.insert(file.end(), 60, 0xEE);
        // The length given covers this one record, 2 + 15 + 5 = 22 bytes for the short body, so
        // the filler lies outside what the parser may read.
        const RecordRead record = readRecordFrom(file.data() + RECORDING_HEAD_LENGTH,
                                                 RECORD_LENGTH_SIZE + RECORD_PREFIX_LENGTH + row.body.size());
        Replay replay;
        const PlayedRecord played = replay.play(record);
        ASSERT_EQ(played.type, RECORD_DATA) << row.name;
        EXPECT_EQ(hexText(Bytes(played.frame->payload.begin(), played.frame->payload.end())),
                  hexText(row.payload))
            << row.name;
    }

    // The same for a header: 10 of its 41 field bytes are present, the other 31 have to be 0.
    Bytes file = RecordingBuilder().record(0x10, 0x80, Bytes(10, 'A')).bytes();
    file.insert(file.end(), 60, 0xEE);
    Replay replay;
    // 25 is the packet's length, 15 bytes up to the body and 10 of body.
    const PlayedRecord header =
        replay.play(readRecordFrom(file.data() + RECORDING_HEAD_LENGTH, RECORD_LENGTH_SIZE + 25));
    ASSERT_EQ(header.type, RECORD_HEADER);
    Bytes fields(10, 'A');
    fields.resize(HEADER_FIELDS_LENGTH, 0);
    EXPECT_EQ(hexText(Bytes(header.headerFields.begin(), header.headerFields.end())), hexText(fields));
    // The ten bytes end before this callsign, so it is made of the zero fill. The checksum bytes
    // are zeros as well, and FF FF alone would mean none.
    EXPECT_EQ(std::string(header.header->myCall.begin(), header.header->myCall.end()), std::string(8, '\0'));
    EXPECT_EQ(header.checksum, ChecksumVerdict::BAD);
}

TEST(Replay, PlaysNoRecordedStreamIdentifierButKeepsTheFirst)
{
    const Bytes file = RecordingBuilder().header().data(0).bytes();
    Replay replay;
    const RecordRead first = readRecordFrom(file.data() + RECORDING_HEAD_LENGTH, file.size());
    const PlayedRecord header = replay.play(first);
    const PlayedRecord frame = replay.play(readRecordFrom(file.data() + RECORDING_HEAD_LENGTH + first.size,
                                                          file.size() - RECORDING_HEAD_LENGTH - first.size));
    // The first record's identifier stays available from the Replay, while the header and the
    // frame it gives out both keep the 0 they were constructed with.
    EXPECT_EQ(replay.recordedStreamId(), 0xABCD);
    EXPECT_EQ(header.header->streamId, 0u);
    // The bands are not part of a header record's body, so they too keep their constructed values.
    EXPECT_EQ(hexText({header.header->band1, header.header->band2, header.header->band3}), "00 02 01");
    // Has to hold before the next line, as frame is null for any other type.
    ASSERT_EQ(frame.type, RECORD_DATA);
    EXPECT_EQ(frame.frame->streamId, 0u);
}

} // namespace

} // namespace dstar
