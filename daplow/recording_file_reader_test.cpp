/*
 * Writes small recordings into a scratch folder and checks what the reader makes of them: the
 * kinds of records, the headers and frames, the log and the count of open files. Whole files are
 * boiled down to a line of letters by trace, which takes each header or frame once; other tests
 * call the reader step by step, open first, then readRecord before readHeader or readFrame. Where
 * a reader serves two files it is closed in between. The hex dump is tested at the end, without a
 * file.
 */
#include "daplow/recording_file_reader.h"

#include <gtest/gtest.h>

#include "link/socket_platform.h"
#include "testing/bytes.h"
#include "testing/log_capture.h"
#include "testing/open_files.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The radio header of the worked example: flags 0, N0CALL B via N0CALL G to
// CQCQCQ, suffix INFO; its check value is 07 EE.
const Bytes EXAMPLE_HEADER = RadioHeader().bytes();

// The check value follows the radio header, 07 EE for the example; 39 bytes of header and 2 of
// check make the 41 that a refused header's dump shows.
Bytes withCheck(const Bytes& radio, uint8_t low, uint8_t high)
{
    Bytes payload = radio;
    payload.push_back(low);
    payload.push_back(high);
    return payload;
}

Bytes bytesOf(const VoiceFrame& frame)
{
    return Bytes(frame.payload.begin(), frame.payload.end());
}

// What a reader gives for each record of a file, in order: "H" for a header it
// accepts, "h" for one it refuses, "D" and the sequence byte for a frame, "N" for
// the end. "-" alone when the file does not open.
std::string trace(const std::string& path)
{
    RecordingFileReader reader;
    if (!reader.open(path))
        return "-";
    std::string result;
    // The bound keeps a reader that never reports the end from hanging the test: after 50 records
    // the result ends in "..." and matches no row.
    for (int records = 0; records < 50; ++records) {
        const RecordType type = reader.readRecord();
        if (!result.empty())
            result += " ";
        if (type == RECORD_NONE)
            return result + "N";
        // readHeader hands its header over, so it is called just once for a record; null here
        // means that the check failed.
        if (type == RECORD_HEADER)
            result += reader.readHeader() ? "H" : "h";
        if (type == RECORD_DATA) {
            const std::unique_ptr<VoiceFrame> frame = reader.readFrame();
            result += frame ? "D" + hexText({frame->sequence}) : "?";
        }
    }
    return result + " ...";
}

// The head is ten bytes, six of magic and four of count. The count's value is not relied on, so 0
// and FFFFFFFF both open and reach the end at once, while nine bytes or one wrong letter are
// refused.
TEST(RecordingFileReader, OpensOnlyAFileWithTheMagicAndTheRecordCount)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        Bytes content;
        std::string trace;
    };
    const Row rows[] = {
        {"head alone", RecordingBuilder(0).bytes(), "N"},
        {"head with any count", RecordingBuilder(0xFFFFFFFF).bytes(), "N"},
        {"empty file", {}, "-"},
        {"count cut short", RecordingBuilder(0).cut(1).bytes(), "-"},
        {"magic in lower case", textBytes("dvtool0000"), "-"},
        {"sixth byte of the magic differs", textBytes("DVTOOM0000"), "-"},
        {"magic alone", textBytes("DVTOOL"), "-"},
    };
    // The process may have other files open, so only the difference tells. The reader in trace is
    // destroyed before each count is taken, and that closes a file read to its end.
    const size_t filesBefore = openFileCount();
    for (const Row& row : rows) {
        EXPECT_EQ(trace(folder.write("file", row.content)), row.trace) << row.name;
        EXPECT_EQ(openFileCount(), filesBefore) << row.name << ": a file was left open";
    }
    EXPECT_EQ(trace(folder.path + "/missing"), "-") << "missing file";
    EXPECT_EQ(trace(folder.path), "-") << "a folder";
    EXPECT_EQ(openFileCount(), filesBefore) << "a file was left open";
}

TEST(RecordingFileReader, ReadsRecordsUntilTheFirstOneItCannotRead)
{
    ScratchFolder folder;
    const Bytes empty;
    struct Row {
        const char* name;
        RecordingBuilder recording;
        std::string trace;
    };
    // Of the type bytes here only 0x10 gives a header; 0x00, 0x11, 0x20 and 0xFF give frames. The
    // sequence byte loses bit 0x40 alone: 0x54 becomes 14 and 0xFF becomes BF. A packet is 15
    // bytes of prefix and then the payload, so a length of 14 is one too short. A payload of 255
    // bytes is taken and one of 256 ends the reading, with no search for a good record after it. A
    // refused header is still a record, so the frame behind it is read.
    const Row rows[] = {
        {"header and frames", RecordingBuilder(3).header().data(0x00).data(0x01), "H D00 D01 N"},
        {"count of 0 does not bound the reading", RecordingBuilder(0).header().frames(0, 2), "H D00 D01 N"},
        {"count of 1000 does not either", RecordingBuilder(1000).header().frames(0, 2), "H D00 D01 N"},
        {"type bytes",
         RecordingBuilder()
             .record(0x10, 0x80, withCheck(EXAMPLE_HEADER, 0x07, 0xEE))
             .record(0x20, 1, payloadOf(1))
             .record(0x00, 2, payloadOf(2))
             .record(0x11, 3, payloadOf(3))
             .record(0xFF, 4, payloadOf(4)),
         "H D01 D02 D03 D04 N"},
        {"sequence bytes keep all but the end-of-stream flag",
         RecordingBuilder().data(0x54).data(0xFF).data(0x80), "D14 DBF D80 N"},
        {"empty payload", RecordingBuilder().record(0x20, 0x05, empty).data(0x06), "D05 D06 N"},
        {"long payload is read whole", RecordingBuilder().data(0x05, Bytes(16, 0x33)).data(0x06),
         "D05 D06 N"},
        {"largest payload", RecordingBuilder().data(0x05, Bytes(255, 0x33)).data(0x06), "D05 D06 N"},
        {"payload beyond the buffer", RecordingBuilder().data(0x05).data(0x06, Bytes(256, 0x33)).data(0x07),
         "D05 N"},
        {"length below the prefix", RecordingBuilder().data(0x05).lengthAndPacket(14, recordPrefix(0x20, 6)),
         "D05 N"},
        {"length of 0", RecordingBuilder().data(0x05).lengthAndPacket(0, {}).data(0x06), "D05 N"},
        {"body not a link packet", RecordingBuilder().data(0x05).append({0x1B, 0x00, 'D', 'S', 'V', 't'}),
         "D05 N"},
        {"record cut in its payload", RecordingBuilder().frames(0, 2).cut(1), "D00 N"},
        {"record cut in its prefix", RecordingBuilder().frames(0, 2).cut(20), "D00 N"},
        {"record cut in its length", RecordingBuilder().frames(0, 1).append({0x1B}), "D00 N"},
        {"refused header does not end the file",
         RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).data(0x00), "h D00 N"},
        {"a header after the first record ends the file", RecordingBuilder().data(0x07).header().data(0x08),
         "D07 N"},
    };
    for (const Row& row : rows) {
        LogCapture log; // refusals are checked elsewhere
        EXPECT_EQ(trace(folder.write("file", row.recording.bytes())), row.trace) << row.name;
    }
}

// The end of the play and the closing of the file are apart: after RECORD_NONE the file stays open
// until close is called or the reader is destroyed. A length of 300 is out of range because the
// longest packet taken is 15 + 255 = 270 bytes.
TEST(RecordingFileReader, LeavesTheFileOpenWhereTheReadingEnds)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        RecordingBuilder recording;
    };
    const Row rows[] = {
        {"end of the file", RecordingBuilder().data(0x00)},
        {"body not a link packet", RecordingBuilder().data(0x00).append({0x1B, 0x00, 'D', 'S', 'V', 't'})},
        {"record cut short", RecordingBuilder().frames(0, 2).cut(3)},
        {"length out of range", RecordingBuilder().data(0x00).lengthAndPacket(300, Bytes(300, 0x00))},
    };
    const size_t filesBefore = openFileCount();
    for (const Row& row : rows) {
        const std::string path = folder.write("file", row.recording.bytes());
        RecordingFileReader reader;
        ASSERT_TRUE(reader.open(path)) << row.name;
        EXPECT_EQ(reader.readRecord(), RECORD_DATA) << row.name;
        EXPECT_EQ(reader.readRecord(), RECORD_NONE) << row.name;
        EXPECT_EQ(openFileCount(), filesBefore + 1) << row.name;
        reader.close();
        EXPECT_EQ(openFileCount(), filesBefore) << row.name;
        reader.close(); // nothing open: nothing happens

        // The same reader serves the next file.
        ASSERT_TRUE(reader.open(path)) << row.name;
        // Gives the first record again, because open builds a new replay and clears the last
        // record, so the end met before leaves no trace.
        EXPECT_EQ(reader.readRecord(), RECORD_DATA) << row.name;
    }
}

// A deadline is for a wait: a file whose bytes are there is read to its end
// even when the deadline has passed (the host busy while the file opened).
TEST(RecordingFileReader, ReadsBytesThatAreThereAfterTheDeadline)
{
    ScratchFolder folder;
    const std::string path = folder.write("file", RecordingBuilder().header().frames(0, 3).bytes());
    RecordingFileReader reader;
    ASSERT_TRUE(reader.open(path));
    // Set after open, which clears any deadline. One nanosecond ago is already past, so each wait
    // is cut to 0 ms; bytes that are there make the file ready even so, and they are read.
    reader.waitNoLaterThan(monotonicNowNs() - 1);
    EXPECT_EQ(reader.readRecord(), RECORD_HEADER);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(reader.readRecord(), RECORD_DATA) << "frame " << frame;
    // The end is told by a read that gives no bytes, not by a wait that ran out, so stalled stays
    // false.
    EXPECT_EQ(reader.readRecord(), RECORD_NONE);
    EXPECT_FALSE(reader.stalled());
}

// Each readRecord replaces the record held, so a header or frame must be taken before the next
// call. Here the header is never taken, and it is gone once the data record is read.
TEST(RecordingFileReader, GivesOnlyWhatTheLastRecordHolds)
{
    ScratchFolder folder;
    RecordingFileReader reader;
    ASSERT_TRUE(reader.open(folder.write("file", RecordingBuilder().header().data(0x00).bytes())));
    EXPECT_EQ(reader.readFrame(), nullptr) << "frame before any record";
    EXPECT_EQ(reader.readHeader(), nullptr) << "header before any record";
    ASSERT_EQ(reader.readRecord(), RECORD_HEADER);
    EXPECT_EQ(reader.readFrame(), nullptr) << "frame after a header record";
    ASSERT_EQ(reader.readRecord(), RECORD_DATA);
    EXPECT_EQ(reader.readHeader(), nullptr) << "header after a data record";
    ASSERT_EQ(reader.readRecord(), RECORD_NONE);
    EXPECT_EQ(reader.readFrame(), nullptr) << "frame after the end";
    EXPECT_EQ(reader.readHeader(), nullptr) << "header after the end";
}

// A frame has room for 12 payload bytes: more are cut off, and missing ones read as 0. The
// recorded stream identifier must not come through either; the frame's is 0.
TEST(RecordingFileReader, FrameCarriesTheRecordedPayloadAndNothingOfAnEarlierRecord)
{
    ScratchFolder folder;
    const Bytes twelve = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
    Bytes longer = twelve;
    longer.insert(longer.end(), 40, 0xEE);
    struct Row {
        const char* name;
        Bytes payload;
        Bytes frame; // the frame's 12 payload bytes
    };
    const Row rows[] = {
        {"12 bytes", twelve, twelve},
        {"longer: the first 12", longer, twelve},
        {"5 bytes: the rest 0",
         Bytes(twelve.begin(), twelve.begin() + 5),
         {0x01, 0x02, 0x03, 0x04, 0x05, 0, 0, 0, 0, 0, 0, 0}},
        {"empty: all 0", {}, Bytes(12, 0x00)},
    };
    for (const Row& row : rows) {
        // A record full of other bytes comes first, so leftovers would show.
        const RecordingBuilder recording =
            RecordingBuilder().data(0x01, Bytes(60, 0xEE)).data(0x02, row.payload);
        RecordingFileReader reader;
        ASSERT_TRUE(reader.open(folder.write("file", recording.bytes()))) << row.name;
        ASSERT_EQ(reader.readRecord(), RECORD_DATA) << row.name;
        // The first frame is never taken, so the second record has to replace it.
        ASSERT_EQ(reader.readRecord(), RECORD_DATA) << row.name;
        const std::unique_ptr<VoiceFrame> frame = reader.readFrame();
        ASSERT_NE(frame, nullptr) << row.name;
        EXPECT_EQ(hexText(bytesOf(*frame)), hexText(row.frame)) << row.name;
        EXPECT_EQ(frame->sequence, 0x02) << row.name;
        EXPECT_EQ(frame->streamId, 0u) << row.name << ": the recorded identifier was taken";
        EXPECT_EQ(hexText({frame->band1, frame->band2, frame->band3}), "00 02 01") << row.name;
        EXPECT_EQ(frame->destAddress, 0u) << row.name;
        EXPECT_EQ(frame->destPort, 0u) << row.name;
    }
}

// A header passes if its check value matches or is FF FF; FF in one byte alone is not enough. A
// payload without the two check bytes leaves them 0, so it fails just as 00 00 does.
TEST(RecordingFileReader, AcceptsAHeaderOnlyWithItsCheckValueOrNone)
{
    ScratchFolder folder;
    // Differs from the example in a flag and a callsign, so that FF FF is seen to pass with more
    // than one set of bytes.
    RadioHeader other;
    other.flags[0] = 0x40;
    other.my = "DL1ABC  ";
    struct Row {
        const char* name;
        Bytes payload;
        bool accepted;
    };
    const Row rows[] = {
        {"right check value", withCheck(EXAMPLE_HEADER, 0x07, 0xEE), true},
        {"check value 00 00", withCheck(EXAMPLE_HEADER, 0x00, 0x00), false},
        {"right value, bytes swapped", withCheck(EXAMPLE_HEADER, 0xEE, 0x07), false},
        {"FF 00", withCheck(EXAMPLE_HEADER, 0xFF, 0x00), false},
        {"FF FF: no check value", withCheck(EXAMPLE_HEADER, 0xFF, 0xFF), true},
        {"FF FF on other bytes", withCheck(other.bytes(), 0xFF, 0xFF), true},
        {"check value missing: read as 00 00", EXAMPLE_HEADER, false},
    };
    for (const Row& row : rows) {
        // The same reader read a whole header with the right check value just
        // before: a short header must not take what it lacks from there.
        LogCapture log;
        RecordingFileReader reader;
        ASSERT_TRUE(reader.open(folder.write("first", RecordingBuilder().header().bytes())));
        ASSERT_EQ(reader.readRecord(), RECORD_HEADER) << row.name;
        ASSERT_NE(reader.readHeader(), nullptr) << row.name;
        // Needed before the next open, which is called only while no file is open.
        reader.close();
        ASSERT_TRUE(
            reader.open(folder.write("file", RecordingBuilder().record(0x10, 0x80, row.payload).bytes())));
        ASSERT_EQ(reader.readRecord(), RECORD_HEADER) << row.name;
        EXPECT_EQ(reader.readHeader() != nullptr, row.accepted) << row.name;
        // The log is new for each row and the first header passed, so a count of 1 can only come
        // from the second.
        EXPECT_EQ(log.count("Header checksum failure from DVTOOL"), row.accepted ? 0u : 1u) << row.name;
    }
}

// Each field gets a value of its own, so two that were swapped would show; the repeaters differ in
// their last letter alone, B and G.
TEST(RecordingFileReader, HeaderCarriesTheRecordedRadioHeaderAndDefaultRouting)
{
    ScratchFolder folder;
    RadioHeader radio;
    radio.flags[0] = 0x40;
    radio.flags[1] = 0x01;
    radio.flags[2] = 0xFE;
    radio.rpt2 = "DB0XYZ B";
    radio.rpt1 = "DB0XYZ G";
    radio.your = "DL2DEF  ";
    radio.my = "DL1ABC  ";
    radio.suffix = "ID51";
    RecordingFileReader reader;
    ASSERT_TRUE(reader.open(folder.write("file", RecordingBuilder().header(radio).bytes())));
    ASSERT_EQ(reader.readRecord(), RECORD_HEADER);
    const std::unique_ptr<StreamHeader> header = reader.readHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(hexText({header->flag1, header->flag2, header->flag3}), "40 01 FE");
    const auto text = [](const auto& field) { return std::string(field.begin(), field.end()); };
    EXPECT_EQ(text(header->rpt2Call), radio.rpt2);
    EXPECT_EQ(text(header->rpt1Call), radio.rpt1);
    EXPECT_EQ(text(header->yourCall), radio.your);
    EXPECT_EQ(text(header->myCall), radio.my);
    EXPECT_EQ(text(header->mySuffix), radio.suffix);
    EXPECT_EQ(header->streamId, 0u) << "the recorded identifier was taken";
    EXPECT_EQ(hexText({header->band1, header->band2, header->band3}), "00 02 01");
    EXPECT_EQ(header->destAddress, 0u);
    EXPECT_EQ(header->destPort, 0u);
}

// Ties the reader to the link's packet writers: what writeHeaderPacket and writeVoicePacket
// produce, put behind a two-byte length, must read as a record. The check value is the writer's
// own, so a header refused here means that the two sides disagree on it.
TEST(RecordingFileReader, ReadsBackThePacketsOfTheLink)
{
    ScratchFolder folder;
    StreamHeader header;
    header.flag1 = 0x40;
    header.myCall.fill('M');
    uint8_t headerPacket[HEADER_PACKET_LENGTH];
    writeHeaderPacket(header, headerPacket);

    VoiceFrame frame;
    frame.sequence = 0x13;
    for (size_t i = 0; i < PAYLOAD_LENGTH; ++i)
        frame.payload[i] = uint8_t(0xC0 + i);
    uint8_t voicePacket[VOICE_PACKET_LENGTH];
    writeVoicePacket(frame, voicePacket);

    // Lengths are two bytes, low byte first: 0x38 is 56, a prefix of 15 and 41 header bytes; 0x1B
    // is 27, the prefix and 12 payload bytes. They have to equal HEADER_PACKET_LENGTH and
    // VOICE_PACKET_LENGTH, or the reader would look for the next record in the wrong place.
    const RecordingBuilder recording = RecordingBuilder()
                                           .append({0x38, 0x00})
                                           .append(Bytes(headerPacket, headerPacket + HEADER_PACKET_LENGTH))
                                           .append({0x1B, 0x00})
                                           .append(Bytes(voicePacket, voicePacket + VOICE_PACKET_LENGTH));
    RecordingFileReader reader;
    ASSERT_TRUE(reader.open(folder.write("file", recording.bytes())));
    ASSERT_EQ(reader.readRecord(), RECORD_HEADER);
    const std::unique_ptr<StreamHeader> readBack = reader.readHeader();
    ASSERT_NE(readBack, nullptr) << "the written check value did not match";
    EXPECT_EQ(readBack->flag1, 0x40);
    EXPECT_EQ(readBack->myCall, header.myCall);
    ASSERT_EQ(reader.readRecord(), RECORD_DATA);
    const std::unique_ptr<VoiceFrame> frameBack = reader.readFrame();
    ASSERT_NE(frameBack, nullptr);
    EXPECT_EQ(frameBack->sequence, 0x13);
    EXPECT_EQ(hexText(bytesOf(*frameBack)), hexText(bytesOf(frame)));
}

// The dump covers 41 bytes, so it has rows at 0000, 0010 and 0020, the last with 9 bytes and 7 * 3
// = 21 spaces for the missing ones. The 00 00 put in as check value are its last two bytes.
TEST(RecordingFileReader, LogsARefusedHeaderWithAHexDump)
{
    ScratchFolder folder;
    LogCapture log;
    RecordingFileReader reader;
    const Bytes payload = withCheck(EXAMPLE_HEADER, 0x00, 0x00);
    ASSERT_TRUE(reader.open(folder.write("file", RecordingBuilder().record(0x10, 0x80, payload).bytes())));
    ASSERT_EQ(reader.readRecord(), RECORD_HEADER);
    EXPECT_EQ(reader.readHeader(), nullptr);

    const std::string expected[] = {
        "Header checksum failure from DVTOOL",
        "0000:  00 00 00 4E 30 43 41 4C 4C 20 42 4E 30 43 41 4C    *...N0CALL BN0CAL*",
        "0010:  4C 20 47 43 51 43 51 43 51 20 20 4E 30 43 41 4C    *L GCQCQCQ  N0CAL*",
        "0020:  4C 20 42 49 4E 46 4F 00 00                         *L BINFO..*",
    };
    const std::string text = log.text();
    // The search goes on from the end of the line found before, which checks the order as well; a
    // line not found leaves this where it was, so the rest are still looked for.
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << text;
        if (found != std::string::npos)
            at = found + line.size();
    }
    EXPECT_EQ(occurrences(text, "\n"), 4u) << "four messages, no more:\n" << text;
    EXPECT_EQ(occurrences(text, "Error: "), 0u) << "logged as an error, not as information:\n" << text;
    EXPECT_EQ(occurrences(text, "Warning: "), 0u) << "logged as a warning, not as information:\n" << text;
}

// Printable runs from 20 to 7E; 1F, 7F, 80 and FF show as dots. A short row is padded to 16 places
// of three characters, 10 * 3 = 30 spaces after six bytes, so the text column lines up. The 17th
// byte starts a row at offset 0010, and no bytes give no rows rather than an empty one.
TEST(HexDump, ShowsPrintableBytesAsThemselves)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"edges of the printable range",
         {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF},
         {"0000:  1F 20 7E 7F 80 FF                                  *. ~...*"}},
        {"a full row and one byte",
         Bytes(17, 'A'),
         {"0000:  41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41    *AAAAAAAAAAAAAAAA*",
          "0010:  41                                                 *A*"}},
        {"nothing", {}, {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lines;
        for (const wxString& line : hexDumpLines(row.bytes.data(), row.bytes.size()))
            lines.push_back(line.utf8_string());
        EXPECT_EQ(lines, row.lines) << row.name;
    }
}

} // namespace

} // namespace dstar
