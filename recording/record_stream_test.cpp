/*
 * Runs RecordStream over an in-memory source that counts the bytes taken from it. The cases
 * compare that count with the place where reading has to stop, then read once more to see that the
 * stop is repeated without touching the source. A source with a wrong head is tried the same way.
 */
#include "recording/record_stream.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/recording_builder.h"

namespace dstar {

namespace {

// Bytes handed out as asked, then (when endless) zeros for ever; counts what was taken.
struct CountingSource {
    Bytes bytes;
    bool endless = false;
    size_t taken = 0;
    size_t largestAsk = 0;

    size_t operator()(uint8_t* buffer, size_t length)
    {
        largestAsk = std::max(largestAsk, length);
        size_t count = length;
        // The inner min keeps the unsigned subtraction from wrapping; a spent source gives 0,
        // which the stream takes as the end.
        if (!endless)
            count = std::min(length, bytes.size() - std::min(taken, bytes.size()));
        for (size_t i = 0; i < count; ++i)
            buffer[i] = taken + i < bytes.size() ? bytes[taken + i] : 0;
        taken += count;
        return count;
    }
};

TEST(RecordStream, ReadsNoFurtherThanTheRecordWhereReadingStops)
{
    struct Case {
        std::string name;
        RecordingBuilder recording;
        bool endless;
        size_t records;
        RecordingStop stop;
        size_t stopOffset;
        size_t taken; // of the source, in all
    };
    const size_t head = RECORDING_HEAD_LENGTH;
    // The 2 is the length field; 56 is 15 bytes up to the body and 41 of header fields, and 27
    // below is 15 and 12.
    const size_t header = 2 + 56;
    const size_t data = 2 + 27;
    // After the records, two zeros make a length of 0, under the minimum of 15, so 2 bytes more
    // are taken. A bad signature shows in the first 15 bytes, so the 12-byte body stays unread.
    // The cut record begins at 10 + 29 = 39, and the source runs dry at 65.
    const std::vector<Case> cases = {
        {"to the end", RecordingBuilder().header().frames(0, 2), false, 3, RecordingStop::END_OF_FILE,
         head + header + 2 * data, head + header + 2 * data},
        {"an endless run of zeros after the records", RecordingBuilder().header().frames(0, 2), true, 3,
         RecordingStop::LENGTH_OUT_OF_RANGE, head + header + 2 * data, head + header + 2 * data + 2},
        {"a packet that is not a link packet, then more",
         RecordingBuilder().data(0).lengthAndPacket(27, Bytes(27, 'X')).frames(1, 100), false, 1,
         RecordingStop::BAD_SIGNATURE, head + data, head + data + 2 + 15},
        {"cut short", RecordingBuilder().frames(0, 2).cut(3), false, 1, RecordingStop::CUT_SHORT, head + data,
         head + 2 * data - 3},
    };
    for (const Case& row : cases) {
        CountingSource source;
        source.bytes = row.recording.bytes();
        source.endless = row.endless;
        RecordStream stream([&source](uint8_t* buffer, size_t length) { return source(buffer, length); });
        uint32_t count = 0;
        ASSERT_TRUE(stream.readHead(count)) << row.name;
        size_t records = 0;
        RecordRead record;
        // The bound ends the test if an endless source never brings a stop.
        while ((record = stream.readRecord()).type != RECORD_NONE && records < 1000)
            ++records;
        EXPECT_EQ(records, row.records) << row.name;
        EXPECT_EQ(record.stop, row.stop) << row.name;
        EXPECT_EQ(stream.recordOffset(), row.stopOffset) << row.name;
        EXPECT_EQ(source.taken, row.taken) << row.name;
        EXPECT_LE(source.largestAsk, size_t(RECORD_LENGTH_SIZE + RECORD_LENGTH_MAX)) << row.name;
        // Once stopped, the source is left alone and the stop told again.
        EXPECT_EQ(stream.readRecord().stop, row.stop) << row.name;
        EXPECT_EQ(source.taken, row.taken) << row.name;
    }
}

TEST(RecordStream, TellsASourceThatIsNotARecording)
{
    CountingSource source;
    source.bytes = textBytes("DVTOOX0000");
    RecordStream stream([&source](uint8_t* buffer, size_t length) { return source(buffer, length); });
    uint32_t count = 0;
    EXPECT_FALSE(stream.readHead(count));
    EXPECT_EQ(stream.readRecord().type, RECORD_NONE);
    // The text is as long as a head, 10 bytes, so this count also shows that readRecord took
    // nothing after the failed head.
    EXPECT_EQ(source.taken, RECORDING_HEAD_LENGTH);
}

} // namespace

} // namespace dstar
