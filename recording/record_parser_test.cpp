/*
 * Checks the record parser against recordings put together in memory by RecordingBuilder, mostly
 * as tables of named cases. One group hands readRecordFrom all the bytes at once and looks at the
 * record or at the reason for stopping. Another plays a file reader that fetches just what
 * recordBytesNeeded asks for, and compares the sizes of its steps. The last test reads the
 * recording's head, which recordsOf strips for the others.
 */
#include "recording/record_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/recording_builder.h"

namespace dstar {

namespace {

// The records of a recording without its head, as the builder writes them.
Bytes recordsOf(const RecordingBuilder& recording)
{
    return Bytes(recording.bytes().begin() + RECORDING_HEAD_LENGTH, recording.bytes().end());
}

TEST(RecordParser, SaysWhatTheFirstRecordIsOrWhyItCannotBeRead)
{
    struct Case {
        std::string name;
        Bytes bytes;
        RecordType type;
        // For rows that do yield a record this is left as {} and is not compared.
        RecordingStop stop; // when type is RECORD_NONE
        size_t size;
        size_t bodyLength;
    };
    // As long as the length field of 27 says, so nothing but the signature can stop it.
    const Bytes notPacket(27, 'X');
    // Just the 15 bytes of a prefix, wrong in the fourth letter only. Its length field will say
    // 27, so the row shows that the signature is judged before the missing body.
    const Bytes dsvx = {'D', 'S', 'V', 'X', 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    // A record's size is 2 bytes of length field, 15 of prefix and the body: 2 + 15 + 41 = 58 for
    // the header, 2 + 15 + 12 = 29 for data. The length field counts prefix and body, so it runs
    // from 15 (size 17) to 270 (size 272), and 14 and 271 are the nearest values refused. The row
    // of a bad signature cut to ten bytes ends as CUT_SHORT, because the prefix is not whole.
    const std::vector<Case> cases = {
        {"a header record", recordsOf(RecordingBuilder().header()), RECORD_HEADER, {}, 58, 41},
        {"a data record", recordsOf(RecordingBuilder().data(7)), RECORD_DATA, {}, 29, 12},
        {"a data record and more after it",
         recordsOf(RecordingBuilder().data(7).data(8)),
         RECORD_DATA,
         {},
         29,
         12},
        {"type 0x11 is data",
         recordsOf(RecordingBuilder().record(0x11, 0, Bytes(12, 0))),
         RECORD_DATA,
         {},
         29,
         12},
        {"the smallest length", recordsOf(RecordingBuilder().record(0x20, 0, {})), RECORD_DATA, {}, 17, 0},
        {"the largest length",
         recordsOf(RecordingBuilder().record(0x20, 0, Bytes(255, 1))),
         RECORD_DATA,
         {},
         272,
         255},
        {"nothing", {}, RECORD_NONE, RecordingStop::END_OF_FILE, 0, 0},
        {"half a length field", {0x1B}, RECORD_NONE, RecordingStop::CUT_SHORT, 0, 0},
        {"a length and nothing", {0x1B, 0x00}, RECORD_NONE, RecordingStop::CUT_SHORT, 0, 0},
        {"a record cut inside its payload", recordsOf(RecordingBuilder().data(7).cut(1)), RECORD_NONE,
         RecordingStop::CUT_SHORT, 0, 0},
        {"a length of 14", recordsOf(RecordingBuilder().lengthAndPacket(14, Bytes(14, 0))), RECORD_NONE,
         RecordingStop::LENGTH_OUT_OF_RANGE, 0, 0},
        {"a length of 271", recordsOf(RecordingBuilder().lengthAndPacket(271, Bytes(271, 0))), RECORD_NONE,
         RecordingStop::LENGTH_OUT_OF_RANGE, 0, 0},
        {"a length of 271 and nothing", {0x0F, 0x01}, RECORD_NONE, RecordingStop::LENGTH_OUT_OF_RANGE, 0, 0},
        {"a body that is not a link packet", recordsOf(RecordingBuilder().lengthAndPacket(27, notPacket)),
         RECORD_NONE, RecordingStop::BAD_SIGNATURE, 0, 0},
        {"a lower-case last letter, payload missing", recordsOf(RecordingBuilder().lengthAndPacket(27, dsvx)),
         RECORD_NONE, RecordingStop::BAD_SIGNATURE, 0, 0},
        {"a bad signature cut before the payload",
         recordsOf(RecordingBuilder().lengthAndPacket(27, Bytes(notPacket.begin(), notPacket.begin() + 10))),
         RECORD_NONE, RecordingStop::CUT_SHORT, 0, 0},
    };
    for (const Case& row : cases) {
        // In the row without bytes the pointer may be null; the parser returns on a count of 0
        // before it reads.
        const RecordRead record = readRecordFrom(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(record.type, row.type) << row.name;
        // Without a record there is no size or body to compare, so the zeros in those columns go
        // unchecked.
        if (row.type == RECORD_NONE) {
            EXPECT_EQ(record.stop, row.stop) << row.name;
            continue;
        }
        EXPECT_EQ(record.size, row.size) << row.name;
        EXPECT_EQ(record.bodyLength, row.bodyLength) << row.name;
        // The body is not a copy: it must point into the row's own bytes, 17 in, past the length
        // field and the prefix.
        EXPECT_EQ(record.body, row.bytes.data() + 17) << row.name;
    }
}

TEST(RecordParser, GivesTheValueThatStoppedReading)
{
    struct Case {
        std::string name;
        Bytes bytes;
        RecordingStop stop;
        size_t available;
        size_t lengthField;
        std::string signatureFound; // for a bad signature
    };
    // The available column counts the length field too: a data record of 29 bytes cut by 3 leaves
    // 26, and a 14-byte packet gives 16. The length field reads 0 as long as only half of it is
    // there, and 27 once both bytes 0x1B 0x00 are.
    const std::vector<Case> cases = {
        {"half a length field", {0x1B}, RecordingStop::CUT_SHORT, 1, 0, ""},
        {"a length and nothing", {0x1B, 0x00}, RecordingStop::CUT_SHORT, 2, 27, ""},
        {"a record cut inside its payload", recordsOf(RecordingBuilder().data(7).cut(3)),
         RecordingStop::CUT_SHORT, 26, 27, ""},
        {"a length of 14", recordsOf(RecordingBuilder().lengthAndPacket(14, Bytes(14, 0))),
         RecordingStop::LENGTH_OUT_OF_RANGE, 16, 14, ""},
        {"a length of 300 and nothing", {0x2C, 0x01}, RecordingStop::LENGTH_OUT_OF_RANGE, 2, 300, ""},
        {"a body that is not a link packet",
         recordsOf(RecordingBuilder().lengthAndPacket(27, Bytes(27, 'X'))), RecordingStop::BAD_SIGNATURE, 29,
         27, "58 58 58 58"},
        {"a signature of other bytes",
         recordsOf(RecordingBuilder().lengthAndPacket(
             15, {0x00, 0xFF, 'S', 'V', 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
         RecordingStop::BAD_SIGNATURE, 17, 15, "00 FF 53 56"},
    };
    for (const Case& row : cases) {
        const RecordRead record = readRecordFrom(row.bytes.data(), row.bytes.size());
        ASSERT_EQ(record.type, RECORD_NONE) << row.name;
        EXPECT_EQ(record.stop, row.stop) << row.name;
        EXPECT_EQ(record.available, row.available) << row.name;
        EXPECT_EQ(record.lengthField, row.lengthField) << row.name;
        // The bytes found are filled in for this stop alone.
        if (row.stop == RecordingStop::BAD_SIGNATURE) {
            EXPECT_EQ(hexText(Bytes(record.signatureFound.begin(), record.signatureFound.end())),
                      row.signatureFound)
                << row.name;
        }
    }
}

TEST(RecordParser, GivesTheSequenceByteAndPayloadAsRecorded)
{
    const Bytes bytes = recordsOf(RecordingBuilder().data(0x54));
    const RecordRead record = readRecordFrom(bytes.data(), bytes.size());
    // Has to stop the test on failure, since body would be null below.
    ASSERT_EQ(record.type, RECORD_DATA);
    EXPECT_EQ(record.sequence, 0x54);
    EXPECT_EQ(hexText(Bytes(record.body, record.body + record.bodyLength)), hexText(payloadOf(0x54)));
}

// What a reader of a file reads of a record: the steps that recordBytesNeeded
// asks for, each given only what it asked for.
std::vector<size_t> readingSteps(const Bytes& file)
{
    std::vector<size_t> steps;
    size_t available = 0;
    // Ends when the parser asks for no more than is at hand. For a data record the totals asked
    // for are 2, 17 and 29, which makes steps of 2, 15 and 12.
    for (size_t needed; (needed = recordBytesNeeded(file.data(), available)) > available;) {
        steps.push_back(needed - available);
        available = std::min(needed, file.size());
        // The file ran out. Without this the parser would ask for the same total again and the
        // loop would never end.
        if (available < needed)
            break;
    }
    return steps;
}

TEST(RecordParser, AsksForTheLengthThenThePrefixThenThePayload)
{
    struct Case {
        std::string name;
        Bytes bytes;
        std::vector<size_t> steps;
    };
    // Each step is what was asked for, not what arrived: the file cut inside the prefix holds 4
    // bytes, yet its second step is 15. A length out of range ends the reading after 2 bytes, a
    // bad signature after 17. The second record in the first row must not add a step.
    const std::vector<Case> cases = {
        {"a data record", recordsOf(RecordingBuilder().data(1).data(2)), {2, 15, 12}},
        {"a header record", recordsOf(RecordingBuilder().header()), {2, 15, 41}},
        {"an empty payload", recordsOf(RecordingBuilder().record(0x20, 0, {})), {2, 15}},
        {"a length out of range: nothing after it",
         recordsOf(RecordingBuilder().lengthAndPacket(271, Bytes(271, 0))),
         {2}},
        {"a bad signature: not its payload",
         recordsOf(RecordingBuilder().lengthAndPacket(27, Bytes(27, 'X'))),
         {2, 15}},
        {"the end of the file", {}, {2}},
        {"cut inside the prefix", {0x1B, 0x00, 'D', 'S'}, {2, 15}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(readingSteps(row.bytes), row.steps) << row.name;
}

TEST(RecordParser, ReadsTheHeadOfARecording)
{
    struct Case {
        std::string name;
        Bytes bytes;
        bool isRecording;
        uint32_t count;
    };
    // Four different count bytes show up a wrong byte order. The head is 10 bytes long, 6 of magic
    // and 4 of count, so cutting one leaves nine. The last two rows have the full length and fail
    // on the magic alone.
    const std::vector<Case> cases = {
        {"a head", RecordingBuilder(0x01020304).bytes(), true, 0x01020304},
        {"a head and records", RecordingBuilder(2).header().data(0).bytes(), true, 2},
        {"empty", {}, false, 0},
        {"nine bytes", RecordingBuilder(1).cut(1).bytes(), false, 0},
        {"lower case", RecordingBuilder::raw(textBytes("dvtool")).append({0, 0, 0, 0}).bytes(), false, 0},
        {"another sixth byte", RecordingBuilder::raw(textBytes("DVTOOX")).append({0, 0, 0, 0}).bytes(), false,
         0},
    };
    for (const Case& row : cases) {
        uint32_t count = 0;
        EXPECT_EQ(readRecordingHead(row.bytes.data(), row.bytes.size(), count), row.isRecording) << row.name;
        // The count means something only when the head was accepted.
        if (row.isRecording) {
            EXPECT_EQ(count, row.count) << row.name;
        }
    }
}

} // namespace

} // namespace dstar
