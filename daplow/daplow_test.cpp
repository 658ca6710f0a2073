// The built daplow against a stand-in gateway bound to 127.0.0.1 port 40000.

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "link/frame_clock.h"
#include "link/packet_layout.h"
#include "link/udp_endpoint.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_decoder.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/expected_dprs.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"
#include "testing/pipe_file.h"
#include "testing/position_refusals.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/sender_streams.h"
#include "testing/stream_checks.h"
#include "testing/test_recording.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

// Starts the program as a child process on recordings built in a scratch folder, and compares the
// datagrams it sends with bytes worked out here, independently of the program. A stream arrives as
// two copies of the header, the frames and one end frame, which is why the expected sizes read 2 +
// frames + 1. Refusals are checked by exit status, standard error and an empty receiver. Tests
// with a pipe keep hold of the running program and feed it while it sends. A test with several
// rows takes a row's stream off the receiver before the next run, or the two would mix.
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);

// A refused command line prints this and nothing else; it is compared whole, so a changed word or
// a second line fails the tests that use it.
const std::string USAGE_LINE =
    "daplow: invalid command line usage: daplow <repeater> <file1> <file2> ..., exiting\n";
// The refusal of a file that cannot be opened, or will not play: a line that
// names it and says why, then the fixed line that scripts look for.
std::string refusedFileLines(const std::string& file, const std::string& why)
{
    // For the file "a" and the reason "it is empty" this gives two lines: daplow: "a": it is
    // empty, then the fixed one. Each ends in a newline, since the result is compared with the
    // whole of standard error.
    return "daplow: \"" + file + "\": " + why + "\ndaplow: unable to open one of the files, exiting\n";
}

// The system's own text for a file that is not there. An empty file name is expected to give the
// same reason.
const std::string MISSING = "No such file or directory";
// Follows the reason where the name that failed is that of an option, as with -text given after
// the repeater: there it counts as a file, and the hint tells the user why.
const std::string AN_OPTION_AFTER_THE_REPEATER = " (options stand before the repeater)";
// Expected where the magic is right but the first record is a voice record, or where no record
// follows the head at all.
const std::string NO_HEADER = "it is a DVTOOL recording that does not begin with a header record";
// Expected for a head that lost its last byte: enough is left to tell a recording, so the reason
// is not the one for unknown content.
const std::string CUT_HEAD = "it is a DVTOOL recording cut short in its head";
// Expected where the magic differs by even one letter, because the content is then tried as audio
// too before it is refused.
const std::string NEITHER = "it is neither a DVTOOL recording nor audio that libsndfile reads";
// The twelve bytes after the sequence byte of an end frame: nine in the place of the voice and
// three in the place of the slow data.
const std::string END_PATTERN_HEX = "55 55 55 55 C8 7A 00 00 00 00 00 00";

// Byte 14 is the sequence byte of a voice packet. In a header copy the same place holds 0x80, so
// callers that want frames start from the third datagram. A stream of frames 0 and 1 with its end
// frame gives "00 01 42".
std::string sequenceBytesOf(const std::vector<Datagram>& stream)
{
    std::string bytes;
    // A datagram too short to have byte 14 counts as 00 instead of being read past its end, so it
    // shows up as a wrong number in the comparison.
    for (const Datagram& datagram : stream)
        bytes += (bytes.empty() ? "" : " ") +
            hexText({datagram.bytes.size() > 14 ? datagram.bytes[14] : uint8_t(0)});
    return bytes;
}

// "00 01 ... " for the frames first, first + 1, ... count of them.
std::string numbered(uint8_t first, size_t count)
{
    // The text ends in a space, so that the end frame's byte can be put straight after it:
    // numbered(0, 5) + "45" is "00 01 02 03 04 45". Numbers run on past 20 and do not wrap there;
    // a caller with two superframes joins two calls.
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += hexText({uint8_t(first + i)}) + " ";
    return bytes;
}

// Adds to the gateway fixture a way to run the program and a folder for its files. The position
// tests below derive from it, so a change to run() reaches them as well.
class DaplowTest : public GatewayFixture {
protected:
    // Runs the program to its end, and checks that it reported no fault.
    RunResult run(const std::vector<std::string>& arguments, const Environment& environment = UTF8_LOCALE)
    {
        // Returns after the program has ended. A test that must act while the stream is going out
        // uses ProgramRun instead, and one that needs a working folder calls runProgram itself;
        // both then have to call expectNoFaultReport on their own.
        const RunResult result = runProgram(DAPLOW, optionsOf(arguments, environment));
        expectNoFaultReport(result);
        return result;
    }

    // A stream that a stalled pipe ended after its first five frames: the
    // stall's one line, then the five frames and daplow's end frame, all of one
    // stream. what: the frames before the end frame, for the message.
    void expectEndedByAStallAfterFiveFrames(const ProgramRun& program, const std::string& pipePath,
                                            const char* name, const char* what)
    {
        // The whole of standard error is compared, so the stall must be reported once and with the
        // limit of 750 ms that the program keeps to.
        EXPECT_EQ(program.standardError(),
                  "daplow: the file \"" + pipePath +
                      "\" gave no frame for 750 ms; the stream was ended there, with its end frame\n")
            << name;
        const std::vector<Datagram> stream = receiveStream(5);
        // A fatal check, because the lines after it skip two datagrams and read the last one,
        // which a shorter stream would not have.
        ASSERT_EQ(stream.size(), 2u + 5u + 1u) << name << ": " << sequenceBytesOf(stream);
        // The last frame is number 4, so the end frame takes 5 with the end flag 0x40, which makes
        // 0x45.
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())),
                  numbered(0, 5) + "45")
            << name << ": " << what << ", then the end frame";
        // The end frame must bear the identifier of the header, or it would belong to another
        // stream and leave this one open.
        EXPECT_EQ(streamIdOf(stream.back().bytes), streamIdOf(stream.front().bytes)) << name;
    }

    // GoogleTest builds a new fixture object for each test, so the tests do not share this folder,
    // even when they use the same file names.
    ScratchFolder folder;
};

// Twenty-one frames are one whole superframe, numbered 0 to 20, so the end frame here also shows
// the number returning to 0.
TEST_F(DaplowTest, ReplaysARecordingByteForByte)
{
    const RecordingBuilder recording = testRecording(0x00, 21);
    const RunResult result = run({"N0CALL_B", folder.write("one.dvtool", recording.bytes())});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");

    const std::vector<Datagram> stream = receiveStream(21);
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    // The identifier is read from the first packet, as it is not known beforehand, and then
    // required in the header copies, the frames and the end frame. Zero is not accepted as one.
    const uint16_t id = streamIdOf(stream[0].bytes);
    EXPECT_GE(id, 1u);
    const std::string idHex = hexId(id);

    // The recorded flags, your call, my call and suffix; this repeater and its gateway
    // in place of the recorded ones; the default band bytes; the check value of it all.
    RadioHeader sent = recordedRadio();
    // The field called rpt2 takes the repeater from the command line, its underscore turned into a
    // space, and rpt1 the same call with G in the eighth place. They are set before the builder
    // makes the header, so that its check value covers the new calls.
    sent.rpt2 = "N0CALL B";
    sent.rpt1 = "N0CALL G";
    // The builder is used here for the header's own bytes. Skipped are the ten bytes of the file's
    // head, the two of the record's length and the fifteen of the packet before the flags; the
    // text below spells out those fifteen, with the identifier that was sent.
    const Bytes radio = RecordingBuilder().header(sent).bytes();
    const std::string header = "44 53 56 54 10 00 15 09 20 00 02 01 " + idHex + " 80 " +
        hexText(Bytes(radio.begin() + 10 + 2 + 15, radio.end()));
    EXPECT_EQ(hexText(stream[0].bytes), header) << "first copy of the header";
    EXPECT_EQ(hexText(stream[1].bytes), header) << "second copy of the header";
    // Bytes 18 to 33 are checked once more against plain text, so that an order of the two calls
    // that is wrong in both the builder and the program would still be noticed.
    EXPECT_EQ(hexText(Bytes(stream[0].bytes.begin() + 18, stream[0].bytes.begin() + 34)),
              hexText(textBytes("N0CALL BN0CALL G")));

    // The payload must come through untouched, and the byte before it is the frame's number, which
    // here equals its place in the stream.
    for (unsigned n = 0; n < 21; ++n) {
        const std::string frame = "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " " +
            hexText({uint8_t(n)}) + " " + hexText(payloadOf(uint8_t(n)));
        EXPECT_EQ(hexText(stream[2 + n].bytes), frame) << "frame " << n;
    }
    // After frame 20 the number goes back to 0, and with the end flag that gives 0x40.
    EXPECT_EQ(hexText(stream[23].bytes),
              "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " 40 " + END_PATTERN_HEX)
        << "end of stream";
}

// Checks times, not contents: a frame may not leave before its slot.
TEST_F(DaplowTest, KeepsEveryFrameAndTheEndFrameOnTheGrid)
{
    const RunResult result = run({"N0CALL_B", folder.write("one.dvtool", testRecording(0x00, 21).bytes())});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<Datagram> stream = receiveStream(21);
    // The slots below are looked up in the stream by position, so its size has to be right first.
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    // The end frame takes the slot after the last frame. That the header copies
    // leave back to back, before the sender first sleeps, is StreamSender's test.
    expectNoSlotEarly(stream, 22);
}

// Joins several files into one run and requires one header, one identifier, one end frame and an
// unbroken rhythm, whatever the later files are like.
TEST_F(DaplowTest, PlaysSeveralRecordingsAsOneStream)
{
    struct Row {
        const char* name;
        std::vector<Bytes> files;
        std::string sequenceBytes; // of the frames and the end frame
        // The end frame is not counted here; it is added where the size of the stream is checked.
        size_t frames;
    };
    // The last byte of a row is the number after the last frame, with 0x40 added: 06 gives 47, 10
    // gives 51 and 14 gives 40. A recorded 54 loses its end flag and goes out as 14, since
    // otherwise a receiver would end the stream at a file's boundary. Cutting one byte from a
    // recording of three frames leaves two whole ones, 00 and 01. A header with a wrong check
    // value is tolerated in a later file, as the stream already has its header.
    const Row rows[] = {
        {"twice the same superframe",
         {testRecording(0x00, 21).bytes(), testRecording(0x00, 21).bytes()},
         numbered(0, 21) + numbered(0, 21) + "40",
         42},
        {"numbering passed on, not renumbered",
         {testRecording(0x00, 3).bytes(), testRecording(0x05, 2).bytes()},
         "00 01 02 05 06 47",
         5},
        {"a recorded end frame goes out as a frame",
         {testRecording(0x00, 20).data(0x54).bytes()},
         numbered(0, 20) + "14 40",
         21},
        {"a later file that gives no frame is passed over",
         {testRecording(0x00, 2).bytes(), RecordingBuilder().header().bytes(), RecordingBuilder().bytes(),
          testRecording(0x10, 1).bytes()},
         "00 01 10 51",
         3},
        {"a file cut short plays to its cut",
         {testRecording(0x00, 3).cut(1).bytes(), testRecording(0x10, 1).bytes()},
         "00 01 10 51",
         3},
        {"a later header refused: its frames still play",
         {testRecording(0x00, 1).bytes(),
          RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).data(0x10).bytes()},
         "00 10 51",
         2},
    };
    for (const Row& row : rows) {
        // The files are named without an extension, so the rows also show that a recording is
        // known by its content.
        std::vector<std::string> arguments = {"N0CALL_B"};
        for (size_t i = 0; i < row.files.size(); ++i)
            arguments.push_back(folder.write("file" + std::to_string(i), row.files[i]));
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        // Standard error is not required to be empty: a header that fails its check can be
        // reported there by a dump that lacks the program's name. No message of the program itself
        // may appear.
        EXPECT_EQ(occurrences(result.standardError, "daplow:"), 0u)
            << row.name << ": " << result.standardError;

        // Taking the stream here also empties the receiver for the next row.
        std::vector<Datagram> stream = receiveStream(row.frames);
        ASSERT_EQ(stream.size(), 2 + row.frames + 1) << row.name;
        const uint16_t id = streamIdOf(stream[0].bytes);
        // A change of file must not start a second stream, so the identifier of the first packet
        // is required in the later ones, along with the default band bytes.
        for (const Datagram& datagram : stream) {
            EXPECT_EQ(streamIdOf(datagram.bytes), id) << row.name << ": a packet of another stream";
            EXPECT_EQ(hexText(Bytes(datagram.bytes.begin() + 9, datagram.bytes.begin() + 12)), "00 02 01")
                << row.name << ": band bytes";
        }
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), row.sequenceBytes)
            << row.name;
        // The end frame must carry the end pattern even where the last recorded frame was itself
        // an end frame.
        EXPECT_EQ(hexText(Bytes(stream.back().bytes.begin() + 15, stream.back().bytes.end())),
                  END_PATTERN_HEX)
            << row.name;
        // The end frame has a slot too, hence one more than the frames. The slots run on across
        // the files, so opening the next file may not bring its first frame forward.
        expectNoSlotEarly(stream, row.frames + 1, row.name);
    }
}

// The receiver knows the end of a stream by the flag in its last packet; these rows fix which
// number goes with that flag.
TEST_F(DaplowTest, NumbersItsEndFrameAfterTheLastFrameSent)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> recorded; // sequence bytes of the recorded frames
        std::string sent;              // sequence bytes of the frames and the end frame
    };
    // The number is the low five bits of the last sequence byte. Below 20 the end frame takes the
    // next number, otherwise 0, and 0x40 is added: 0x23 holds 3 and gives 44, while 0x1F holds 31
    // and gives 40. Without a frame the end frame is 41, as if frame 0 had gone before. A recorded
    // byte is sent with its bit 0x40 cleared and the other bits kept, so FF becomes BF.
    const Row rows[] = {
        {"no frame", {}, "41"},
        {"0x00", {0x00}, "00 41"},
        {"19", {0x13}, "13 54"},
        {"20", {0x14}, "14 40"},
        {"20 with the end flag", {0x54}, "14 40"},
        {"5 with the end flag", {0x45}, "05 46"},
        {"5 with bit 7", {0x85}, "85 46"},
        {"3 with bit 5", {0x23}, "23 44"},
        {"21", {0x15}, "15 40"},
        {"31", {0x1F}, "1F 40"},
        {"0xFF", {0xFF}, "BF 40"},
    };
    for (const Row& row : rows) {
        // Begins with a header and no frames, so that the loop can add sequence bytes that the
        // builder's counting would not give.
        RecordingBuilder recording = testRecording(0, 0);
        for (uint8_t sequence : row.recorded)
            recording.data(sequence);
        const RunResult result = run({"N0CALL_B", folder.write("file", recording.bytes())});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        // For the row without frames this waits for the two header copies and the end frame alone.
        const std::vector<Datagram> stream = receiveStream(row.recorded.size());
        ASSERT_EQ(stream.size(), 2 + row.recorded.size() + 1) << row.name;
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), row.sent)
            << row.name;
        // The expected payload belongs to the recorded byte and not to the one sent: 0x54 goes out
        // as 14, but with the payload that was recorded under 0x54.
        for (size_t i = 0; i < row.recorded.size(); ++i)
            EXPECT_EQ(hexText(Bytes(stream[2 + i].bytes.begin() + 15, stream[2 + i].bytes.end())),
                      hexText(payloadOf(row.recorded[i])))
                << row.name << ": payload of frame " << i;
    }
}

// The repeater comes from the command line and the sender from the recording; both are read from
// the first copy of the header.
TEST_F(DaplowTest, AddressesTheRepeaterNamedOnTheCommandLine)
{
    struct Row {
        const char* name;
        std::string repeater;
        std::string rpt2; // header bytes 18 to 25
        std::string rpt1; // header bytes 26 to 33
    };
    // The name is put into capitals, its underscores become spaces, and it is cut or padded to
    // eight characters. For "n0call__xyz" the two spaces fill places seven and eight, so the cut
    // drops xyz. The gateway's call is the same with G in the eighth place, as in "N0C    G".
    const Row rows[] = {
        {"underscore and case", "n0call_b", "N0CALL B", "N0CALL G"},
        {"short", "n0c", "N0C     ", "N0C    G"},
        {"underscores before the cut", "n0call__xyz", "N0CALL  ", "N0CALL G"},
    };
    // One recording serves the three rows, so a difference between their headers can come from the
    // repeater's name alone.
    const std::string path = folder.write("file", testRecording(0, 1).bytes());
    for (const Row& row : rows) {
        const RunResult result = run({row.repeater, path});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        const std::vector<Datagram> stream = receiveStream(1);
        ASSERT_EQ(stream.size(), 4u) << row.name;
        const Bytes& header = stream[0].bytes;
        EXPECT_EQ(hexText(Bytes(header.begin() + 18, header.begin() + 26)), hexText(textBytes(row.rpt2)))
            << row.name;
        EXPECT_EQ(hexText(Bytes(header.begin() + 26, header.begin() + 34)), hexText(textBytes(row.rpt1)))
            << row.name;
        // Bytes 42 to 53 hold the eight characters of the my call and the four of its suffix. They
        // must stay as recorded, whatever repeater is named.
        EXPECT_EQ(hexText(Bytes(header.begin() + 42, header.begin() + 54)),
                  hexText(textBytes("DL1ABC  ID51")))
            << row.name << ": the recorded my call and suffix";
    }
}

// Covers what can be refused from the command line and the first file alone: the arguments' order
// and number, text in the wrong character set, and a file that does not play.
TEST_F(DaplowTest, RefusesBadInputWithoutSendingAnything)
{
    // A recording that plays stands beside the bad argument in many rows, so that the refusal must
    // come from that argument and not from a file that is lacking.
    const std::string good = folder.write("good.dvtool", testRecording(0, 1).bytes());
    // The number in the character set's message counts arguments from 1 after the program's name:
    // with -text in front the text is argument 2, and the second file after the repeater is
    // argument 3. A repeater of underscores alone is refused like an empty one. The word -text is
    // an option before the repeater but a file name after it, so the same word gives two different
    // refusals.
    const std::vector<Refusal> rows = {
        {"no arguments", {}, UTF8_LOCALE, USAGE_LINE},
        {"repeater alone", {"N0CALL_B"}, UTF8_LOCALE, USAGE_LINE},
        {"a mistyped option in the repeater's place", {"--hlep", good}, UTF8_LOCALE, USAGE_LINE},
        {"an unknown option in the repeater's place", {"-x", good}, UTF8_LOCALE, USAGE_LINE},
        {"a hyphen alone in the repeater's place", {"-", good}, UTF8_LOCALE, USAGE_LINE},
        {"an empty repeater", {"", good}, UTF8_LOCALE, USAGE_LINE},
        {"a repeater of underscores", {"-text", "HI", "__", good}, UTF8_LOCALE, USAGE_LINE},
        {"an option in the repeater's place, the repeater after it",
         {"-v", "N0CALL_B", good},
         UTF8_LOCALE,
         USAGE_LINE},
        {"-text without its value", {"-text"}, UTF8_LOCALE, USAGE_LINE},
        {"-text and its value alone", {"-text", "HI"}, UTF8_LOCALE, USAGE_LINE},
        {"-text without a file", {"-text", "HI", "N0CALL_B"}, UTF8_LOCALE, USAGE_LINE},
        {"-text given twice", {"-text", "HI", "-text", "HO", "N0CALL_B", good}, UTF8_LOCALE, USAGE_LINE},
        {"-text after the repeater names a file",
         {"N0CALL_B", "-text", good},
         UTF8_LOCALE,
         refusedFileLines("-text", MISSING + AN_OPTION_AFTER_THE_REPEATER)},
        {"Latin-1 text in a UTF-8 locale",
         {"-text", "h\xE9llo", "N0CALL_B", good},
         UTF8_LOCALE,
         "daplow: argument 2 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"first file missing",
         {"N0CALL_B", folder.path + "/missing", good},
         UTF8_LOCALE,
         refusedFileLines(folder.path + "/missing", MISSING)},
        {"first file without the magic",
         {"N0CALL_B", folder.write("plain", RecordingBuilder::raw(textBytes("DVTOOX0000")).header().bytes()),
          good},
         UTF8_LOCALE,
         refusedFileLines(folder.path + "/plain", NEITHER)},
        {"first file beginning with a voice record",
         {"N0CALL_B", folder.write("voice", RecordingBuilder().data(0).header().bytes())},
         UTF8_LOCALE,
         refusedFileLines(folder.path + "/voice", NO_HEADER)},
        {"first file without records",
         {"N0CALL_B", folder.write("head", RecordingBuilder().bytes())},
         UTF8_LOCALE,
         refusedFileLines(folder.path + "/head", NO_HEADER)},
        {"first file empty",
         {"N0CALL_B", folder.write("empty", Bytes())},
         UTF8_LOCALE,
         refusedFileLines(folder.path + "/empty", "it is empty")},
        {"first file a folder",
         {"N0CALL_B", folder.path},
         UTF8_LOCALE,
         refusedFileLines(folder.path, "it is a folder")},
        {"empty file name", {"N0CALL_B", ""}, UTF8_LOCALE, refusedFileLines("", MISSING)},
        {"Latin-1 file name in a UTF-8 locale",
         {"N0CALL_B", good, folder.path + "/\xE9t\xE9"},
         UTF8_LOCALE,
         "daplow: argument 3 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"Latin-1 repeater in the C locale",
         {"N0\xE9", good},
         C_LOCALE,
         "daplow: argument 1 is not valid text in this locale's character set or in UTF-8, exiting\n"},
    };
    expectEachRefused(DAPLOW, rows);
}

// The message is laid over the slow data according to the number in each sequence byte, not by
// counting frames from the start. That keeps it whole in recordings that begin late or have gaps,
// which the rows try.
TEST_F(DaplowTest, LaysATextMessageOverTheReplayByEachFramesOwnNumber)
{
    // The slow data of frames 1 to 20 for the text HELLO, as skerrin sends it.
    std::vector<std::string> helloSlowData = {"",         "30 07 D6", "3C 03 DC", "31 6F B3", "50 6F B3",
                                              "32 6F B3", "50 6F B3", "33 6F B3", "50 6F B3"};
    // Frames 9 to 20 carry the filler 66 66 66, which scrambled with 70 4F 93 is 16 29 F5. Element
    // 0 stays empty, because frame 0 keeps its recorded bytes and is not compared with this list.
    helloSlowData.resize(SUPERFRAME_LENGTH, "16 29 F5");
    const RadioHeader radio = recordedRadio();
    struct Row {
        const char* name;
        std::string text;
        RecordingBuilder recording;
        size_t frames;
        std::string message; // as decoded from the stream
    };
    // The message lies in frames 1 to 8, two frames for five characters. A recording from frame 7
    // on sends the last five characters first and the others from the next superframe. With frames
    // 5 to 8 missing, the first superframe carries half the text and the second gives the rest.
    // The bytes 0x81 and 0xA2 are frames 1 and 2 and get text, while 0x15 and 0x1F are 21 and 31
    // and keep what was recorded. "NET TONIGHT 20:00 ON" has exactly 20 characters.
    const Row rows[] = {
        {"three superframes", "HELLO",
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 21), 63,
         "HELLO               "},
        {"a recording that starts at frame 7", "HELLO",
         RecordingBuilder().header(radio).frames(7, 14).frames(0, 7), 21, "HELLO               "},
        {"a recording with a gap: frames 5 to 8 missing", "HELLO",
         RecordingBuilder().header(radio).frames(0, 5).frames(9, 12).frames(0, 21), 38,
         "HELLO               "},
        {"numbers above 20 keep their slow data; bits 5 and 7 are not the number's", "HELLO",
         RecordingBuilder().header(radio).frames(0, 21).data(0x15).data(0x1F).data(0x81).data(0xA2), 25,
         "HELLO               "},
        {"a long text cut to 20 characters", "NET TONIGHT 20:00 ON N0CALL",
         RecordingBuilder().header(radio).frames(0, 21), 21, "NET TONIGHT 20:00 ON"},
    };
    for (const Row& row : rows) {
        const RunResult result =
            run({"-text", row.text, "N0CALL_B", folder.write("announcement.dvtool", row.recording.bytes())});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        const std::vector<Datagram> stream = receiveStream(row.frames);
        ASSERT_EQ(stream.size(), 2 + row.frames + 1) << row.name;

        SlowDataDecoder decoder;
        for (size_t i = 2; i < 2 + row.frames; ++i) {
            const Bytes& packet = stream[i].bytes;
            // The packet's length is checked before its parts are cut out below, since a short
            // packet would be read past its end.
            ASSERT_EQ(packet.size(), VOICE_PACKET_LENGTH) << row.name;
            const uint8_t sequence = packet[SEQUENCE_OFFSET];
            const unsigned number = sequence & FRAME_NUMBER_MASK;
            const std::string frame = std::string(row.name) + ", frame " + hexText({sequence});
            // The recorded payload can be found again from the sequence byte that was sent,
            // because no row records the end flag, the one bit that is changed on the way.
            const Bytes recorded = payloadOf(sequence);
            const Bytes voice(packet.begin() + VOICE_OFFSET, packet.begin() + VOICE_OFFSET + VOICE_LENGTH);
            const Bytes slowData(packet.begin() + VOICE_OFFSET + VOICE_LENGTH, packet.end());
            EXPECT_EQ(hexText(voice), hexText(Bytes(recorded.begin(), recorded.begin() + VOICE_LENGTH)))
                << frame << ": voice";
            // Frame 0 is the sync frame of the superframe: a receiver finds its place by it, so
            // text must not replace it. Numbers above 20 have no place in the message.
            if (number == 0 || number >= SUPERFRAME_LENGTH) {
                EXPECT_EQ(hexText(slowData), hexText(Bytes(recorded.begin() + VOICE_LENGTH, recorded.end())))
                    << frame << ": recorded slow data";
            } else if (row.text == "HELLO") {
                EXPECT_EQ(hexText(slowData), helloSlowData[number]) << frame << ": slow data";
            }
            // The decoder gets the bare number, without bits 5 and 7, and no frame above 20. This
            // checks the message as a receiver would read it, which also covers the long text,
            // whose bytes are not listed.
            if (number < SUPERFRAME_LENGTH) {
                uint8_t three[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
                decoder.addFrame(uint8_t(number), three);
            }
        }
        EXPECT_TRUE(decoder.hasMessage()) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        // The message must not be laid over the end frame, although the frame's number may lie
        // between 1 and 20.
        EXPECT_EQ(hexText(Bytes(stream.back().bytes.begin() + VOICE_OFFSET, stream.back().bytes.end())),
                  END_PATTERN_HEX)
            << row.name << ": the end frame";
    }
}

// The slow data of frames 1 to 20 of the text superframe of text (20 characters),
// as sent: element [n - 1] is frame n. Blocks 0x40 to 0x43 of five characters,
// then filler, scrambled.
std::array<std::string, 20> textSuperframeOf(const std::string& text)
{
    // The text must have at least 20 characters, as the loop takes four parts of five without
    // looking at its length; callers pad shorter texts with spaces.
    std::vector<uint8_t> bytes;
    for (size_t part = 0; part < 4; ++part) {
        bytes.push_back(uint8_t(0x40 + part));
        bytes.insert(bytes.end(), text.begin() + long(part * 5), text.begin() + long(part * 5 + 5));
    }
    // The four blocks fill 24 bytes, and the filler brings them to 60, three for each of the 20
    // frames.
    bytes.resize(60, 0x66);
    const uint8_t scramble[3] = {0x70, 0x4F, 0x93};
    std::array<std::string, 20> frames;
    // The scramble starts anew in each frame. The first frame of HELLO is 40 48 45, which becomes
    // 30 07 D6, the same as in the list written out by hand in the text message test.
    for (size_t n = 0; n < 20; ++n)
        frames[n] = hexText({uint8_t(bytes[n * 3] ^ scramble[0]), uint8_t(bytes[n * 3 + 1] ^ scramble[1]),
                             uint8_t(bytes[n * 3 + 2] ^ scramble[2])});
    return frames;
}

// What the slow data of a replayed frame must be.
enum class Carried {
    RECORDED,  // as recorded
    BLANK,     // the text superframe of 20 spaces
    HELLO,     // the text superframe of -text HELLO
    // The three values for the sentence must stay together, in order and last: expectReplay
    // subtracts the first of them to get the superframe's index and takes whatever is not below it
    // as part of the sentence.
    SENTENCE0, // GPS superframe 0 of the sentence, 1, 2
    SENTENCE1,
    SENTENCE2,
};

// A run of recorded frames numbered from first, and what frames 1 to 20 of them
// carry (the sync frame and numbers above 20 always keep their recorded bytes).
struct Frames {
    // The other bits of the sequence byte may be set here: 0x80 starts a run at frame 0 with bit 7
    // kept in the bytes sent.
    uint8_t first;
    // Numbers count straight on from first without returning to 0 after 20, so a recording with
    // several superframes needs a run for each.
    size_t count;
    Carried carried;
};

// What a recording's superframes carry in their slow data.
enum class Recorded {
    NO_TEXT,      // payloadOf's: a block of kind 0xD0 in frame 1
    TEXT,         // HELLO's text superframe in frames 1 to 20
    HEADER_BLOCK, // payloadOf's, but for a header block (0x55 "N0") in frame 1
    TEXT_AND_GPS, // HELLO's text in frames 1 to 8, then GPS blocks, as a GPS radio sends
    GPS,          // GPS blocks in frames 1 to 20
};

// The slow data of frame n (1 to 20) of a recorded superframe of GPS blocks, as sent:
// each block 0x35 and five bytes of a radio's own sentence.
std::string recordedGpsSlowData(unsigned n)
{
    // These 50 characters fill the ten blocks of a superframe exactly. The time and position
    // differ from what the tests send, so a block let through would be seen.
    const std::string radioSentence = "$$CRC1234,DL1ABC>API51,DSTAR*:!5000.00N/00800.00E>";
    // A block covers two frames: 1 and 2 carry block 0, 19 and 20 carry block 9.
    const size_t block = (n - 1) / 2;
    uint8_t three[3];
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = (n - 1) % 2 * 3 + i; // within the block
        // The first byte of a block is its kind, the five after it are text. Frame 1 holds 35 and
        // "$$", frame 2 holds "CRC", and frame 3 begins the next block with 35 and "12".
        three[i] =
            at == 0 ? uint8_t(0x35) : uint8_t(radioSentence[(block * 5 + at - 1) % radioSentence.size()]);
    }
    const uint8_t scramble[3] = {0x70, 0x4F, 0x93};
    return hexText(
        {uint8_t(three[0] ^ scramble[0]), uint8_t(three[1] ^ scramble[1]), uint8_t(three[2] ^ scramble[2])});
}

// The recorded payload of a frame.
Bytes recordedPayload(uint8_t sequence, Recorded recorded)
{
    // The voice bytes stay those of payloadOf in each case, so a test can tell a change in the
    // voice from one in the slow data.
    Bytes payload = payloadOf(sequence);
    // The kinds of slow data go by the number without the upper bits, so a frame recorded as 0x81
    // gets what belongs to frame 1.
    const unsigned number = sequence & FRAME_NUMBER_MASK;
    std::string slowData;
    if (recorded == Recorded::TEXT && number >= 1 && number <= 20)
        slowData = textSuperframeOf("HELLO               ")[number - 1];
    else if (recorded == Recorded::HEADER_BLOCK && number == 1)
        slowData = "25 7F DD"; // 55 30 4E scrambled
    else if (recorded == Recorded::TEXT_AND_GPS && number >= 1 && number <= 20)
        slowData =
            number <= 8 ? textSuperframeOf("HELLO               ")[number - 1] : recordedGpsSlowData(number);
    else if (recorded == Recorded::GPS && number >= 1 && number <= 20)
        slowData = recordedGpsSlowData(number);
    // Turns the hex text back into bytes, three characters a step: "25 7F DD" is read at 0, 3 and
    // 6. An empty text means that the slow data of payloadOf stays.
    for (size_t i = 0; i < SLOW_DATA_LENGTH && !slowData.empty(); ++i)
        payload[VOICE_LENGTH + i] = uint8_t(std::stoul(slowData.substr(i * 3, 2), nullptr, 16));
    return payload;
}

// Gives the position tests one routine that records, replays and compares, so that a test needs to
// state just what the superframes should carry.
class DaplowPositionTest : public DaplowTest {
protected:
    // Replays frames with the options, and checks every frame of the stream byte for
    // byte against the sentence of source at the time sent, which must lie within
    // the run.
    void expectReplay(const std::string& name, const std::vector<std::string>& options,
                      const RadioHeader& radio, Recorded recordedText, const std::vector<Frames>& frames,
                      const std::string& source, const PositionCase& position)
    {
        // The recording and the list of what is expected are filled in the same loop, so entry i
        // of the list describes datagram 2 + i of the stream.
        RecordingBuilder recording;
        recording.header(radio);
        std::vector<std::pair<uint8_t, Carried>> sent;
        for (const Frames& run : frames)
            for (size_t i = 0; i < run.count; ++i) {
                const uint8_t sequence = uint8_t(run.first + i);
                recording.data(sequence, recordedPayload(sequence, recordedText));
                sent.push_back({sequence, run.carried});
            }
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"N0CALL_B", folder.write("position.dvtool", recording.bytes())});
        // The sentence holds the time at which it was made. Reading the clock on both sides of the
        // run bounds that time without having to know it.
        const int64_t before = testClockSeconds();
        const RunResult result = run(arguments);
        const int64_t after = testClockSeconds();
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << name;
        const std::vector<Datagram> stream = receiveStream(sent.size());
        ASSERT_EQ(stream.size(), 2 + sent.size() + 1) << name;

        // The sentence as received: the first superframes that must carry it.
        std::vector<Bytes> gpsSlowData;
        // Gathers frames that should belong to the sentence, at most 60, which is three
        // superframes and as long as the sentence gets here. Frame 0 and numbers above 20 are left
        // out, as they carry none of it.
        for (size_t i = 0; i < sent.size(); ++i) {
            const unsigned number = sent[i].first & FRAME_NUMBER_MASK;
            if (number >= 1 && number <= 20 && sent[i].second >= Carried::SENTENCE0 &&
                gpsSlowData.size() < 20 * 3)
                gpsSlowData.push_back(Bytes(stream[2 + i].bytes.begin() + VOICE_OFFSET + VOICE_LENGTH,
                                            stream[2 + i].bytes.end()));
        }
        const std::string received = gpsDataOf(gpsSlowData);
        // Ten characters such as "$$CRC1234," come before the source, and fourteen stand between
        // it and the six digits of the time. If too little was received the time stays empty, and
        // the next check reports it where substr could have thrown.
        const std::string sentTime = received.size() >= 10 + source.size() + 20
            ? received.substr(10 + source.size() + 14, 6)
            : std::string();
        const std::vector<std::string> times = utcTimesBetween(before, after);
        EXPECT_NE(std::find(times.begin(), times.end(), sentTime), times.end())
            << name << ": the time " << sentTime << " is not within the run";
        // The time is the one part taken from what was received, after it was found to lie within
        // the run. The rest of the sentence is computed here, so a wrong position, symbol or
        // comment cannot confirm itself.
        const std::string sentence = expectedSentence(source, sentTime, position.latitude, position.longitude,
                                                      position.sentSymbol, position.comment);
        const std::vector<std::array<std::string, 20>> gps = gpsSuperframesOf(sentence);

        const std::string idHex = hexId(streamIdOf(stream[0].bytes));
        for (size_t i = 0; i < sent.size(); ++i) {
            const uint8_t sequence = sent[i].first;
            const unsigned number = sequence & FRAME_NUMBER_MASK;
            // The recorded slow data is the starting point, and it remains what is expected for
            // frame 0 and for numbers above 20, whatever the run says it carries.
            const Bytes recorded = recordedPayload(sequence, recordedText);
            std::string slowData = hexText(Bytes(recorded.begin() + VOICE_LENGTH, recorded.end()));
            if (number >= 1 && number <= 20) {
                // For the kinds that stand before the sentence this subtraction wraps to a huge
                // value, which does no harm, as the default case alone uses it.
                const size_t superframe = size_t(sent[i].second) - size_t(Carried::SENTENCE0);
                switch (sent[i].second) {
                case Carried::RECORDED:
                    break;
                case Carried::BLANK:
                    slowData = textSuperframeOf(std::string(20, ' '))[number - 1];
                    break;
                case Carried::HELLO:
                    slowData = textSuperframeOf("HELLO               ")[number - 1];
                    break;
                default:
                    // A test that expects more superframes than the sentence fills stops here,
                    // before the list is read past its end.
                    ASSERT_LT(superframe, gps.size()) << name;
                    slowData = gps[superframe][number - 1];
                }
            }
            // The packet is compared whole, with the sequence byte as recorded. So the runs must
            // not set the end flag 0x40, which the program clears.
            EXPECT_EQ(hexText(stream[2 + i].bytes),
                      "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " " + hexText({sequence}) + " " +
                          hexText(Bytes(recorded.begin(), recorded.begin() + VOICE_LENGTH)) + " " + slowData)
                << name << ": frame " << i << ", sequence " << hexText({sequence});
        }
    }
};

// One row of positionCases() a test, so that the rows run side by side.
class DaplowPositionRowTest : public DaplowPositionTest, public ::testing::WithParamInterface<size_t> { };

// The expected stream is a text superframe, the sentence, and a text superframe again, which shows
// that the turn goes back to text after the last part of the sentence.
TEST_P(DaplowPositionRowTest, LaysThePositionBetweenTheRecordedTextSuperframesByteForByte)
{
    // The row's index also decides on the sender: odd rows have B as the eighth character of the
    // my call, which becomes "-B" in the source, and even rows have none.
    const size_t row = GetParam();
    const PositionCase& position = positionCases()[row];
    // The source is the recorded my call as sent, with its eighth character as the SSID.
    RadioHeader radio = recordedRadio();
    radio.my = row % 2 == 1 ? "DL1ABC B" : "DL1ABC  ";
    const std::string source = row % 2 == 1 ? "DL1ABC-B" : "DL1ABC";
    const std::string name = std::string(position.name) + ", from " + radio.my;
    std::vector<std::string> options = {"-position", position.position};
    const std::vector<std::string> symbolAndComment = symbolAndCommentOptionsOf(position);
    options.insert(options.end(), symbolAndComment.begin(), symbolAndComment.end());
    // The sentence's length depends on the source and the comment, so the number of superframes is
    // worked out for the row. It may be three at the highest, as the enumeration has no further
    // values.
    const size_t gpsSuperframes = gpsSuperframeCountOf(position, source);
    std::vector<Frames> frames = {{0, 21, Carried::RECORDED}};
    for (size_t s = 0; s < gpsSuperframes; ++s)
        frames.push_back({0, 21, Carried(size_t(Carried::SENTENCE0) + s)});
    // The recording holds text of its own and -text is not given, so the text superframes must
    // come out as they were recorded.
    frames.push_back({0, 21, Carried::RECORDED});
    expectReplay(name, options, radio, Recorded::TEXT, frames, source, position);
}
INSTANTIATE_TEST_SUITE_P(EveryPosition, DaplowPositionRowTest,
                         ::testing::Range(size_t(0), positionCases().size()));

// One row of its table a test, so that the rows run side by side.
constexpr size_t TURN_ROWS = 6;
class DaplowTurnsTest : public DaplowPositionTest, public ::testing::WithParamInterface<size_t> { };

// A turn is one text superframe followed by those of the sentence, and then the next turn begins.
// A superframe changes where a frame's number is not above the one before, so lost frames do not
// shift the turns.
TEST_P(DaplowTurnsTest, TakesTurnsOfTextAndSentenceThroughTheReplayByEachFramesOwnNumber)
{
    // London from DL1ABC: a sentence of two superframes.
    const PositionCase& london = positionCases()[0];
    struct Row {
        const char* name;
        std::vector<std::string> options;
        Recorded recordedText;
        std::vector<Frames> frames;
    };
    const std::vector<std::string> position = {"-position", london.position};
    std::vector<std::string> withText = {"-text", "HELLO"};
    withText.insert(withText.end(), position.begin(), position.end());
    // Which text fills a text superframe depends on frame 1. If it begins a text or header block,
    // the recorded data is kept; otherwise 20 spaces are sent; and -text replaces both. In the
    // last row the sentence's second superframe comes in pieces, 0 to 9, then 21 and 22, then 13
    // to 20, and stays one superframe since 13 is above 9. The 3 after it starts a new one, which
    // lacks frame 1 and therefore gets spaces.
    const Row rows[] = {
        {"recorded superframes that begin with no text block get blank text",
         position,
         Recorded::NO_TEXT,
         {{0, 21, Carried::BLANK},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::BLANK},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 10, Carried::BLANK}}},
        {"recorded text is kept, turn after turn",
         position,
         Recorded::TEXT,
         {{0, 21, Carried::RECORDED},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::RECORDED},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::RECORDED}}},
        {"-text in the text superframes, over recorded text or none",
         withText,
         Recorded::NO_TEXT,
         {{0, 21, Carried::HELLO},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::HELLO}}},
        {"recorded superframes that begin with a header block are kept",
         position,
         Recorded::HEADER_BLOCK,
         {{0, 21, Carried::RECORDED},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::RECORDED}}},
        {"-text given after -position",
         {"-position", london.position, "-text", "HELLO"},
         Recorded::TEXT,
         {{0, 21, Carried::HELLO},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::HELLO}}},
        {"a start mid-superframe, gaps and numbers above 20: superframes by the frames' own numbers",
         position,
         Recorded::TEXT,
         {{5, 16, Carried::BLANK}, // recorded text, but no frame 1 to begin it
          {0, 21, Carried::SENTENCE0},
          {0, 10, Carried::SENTENCE1},
          {0x15, 2, Carried::SENTENCE1},  // numbers 21, 22: recorded
          {13, 8, Carried::SENTENCE1},    // 13 above 9: the same superframe
          {3, 18, Carried::BLANK},        // 3 not above 20: a new one, without its frame 1
          {0x80, 21, Carried::SENTENCE0}, // bit 7 is not the number's
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::RECORDED}}},
    };
    // The number of tests has to be known outside the function that holds the table, so it is a
    // constant of its own. A row added without raising it would not be run, and this stops the
    // build then.
    static_assert(sizeof rows / sizeof rows[0] == TURN_ROWS, "a test for each row");
    const Row& row = rows[GetParam()];
    // The source is the my call of the recorded header, without an SSID because its eighth
    // character is a space.
    expectReplay(row.name, row.options, recordedRadio(), row.recordedText, row.frames, "DL1ABC", london);
}
INSTANTIATE_TEST_SUITE_P(EveryTurn, DaplowTurnsTest, ::testing::Range(size_t(0), TURN_ROWS));

// Guards the data of a receiver that joins GPS blocks as they come: one foreign block between two
// parts would spoil the sentence.
TEST_F(DaplowPositionTest, LetsNoRecordedGpsDataThroughBesideTheSentence)
{
    // A receiver that collects every GPS block of a stream must find only the
    // sentence: the recorded GPS blocks are dropped from the text superframes kept.
    const PositionCase& london = positionCases()[0];
    const std::vector<std::string> position = {"-position", london.position};
    struct Row {
        const char* name;
        Recorded recordedText;
        std::vector<Frames> frames;
    };
    // In the first row the recorded text of frames 1 to 8 is kept, and the GPS blocks of frames 9
    // to 20 must have become filler, so the whole superframe equals that of HELLO. In the second
    // row frame 1 already begins a GPS block, so there is no text to keep and spaces are sent.
    const Row rows[] = {
        {"recorded GPS blocks in the text superframes kept are dropped: the sentence is the only GPS data",
         Recorded::TEXT_AND_GPS,
         {{0, 21, Carried::HELLO},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::HELLO},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::HELLO}}},
        {"recorded GPS superframes get blank text",
         Recorded::GPS,
         {{0, 21, Carried::BLANK},
          {0, 21, Carried::SENTENCE0},
          {0, 21, Carried::SENTENCE1},
          {0, 21, Carried::BLANK}}},
    };
    for (const Row& row : rows)
        expectReplay(row.name, position, recordedRadio(), row.recordedText, row.frames, "DL1ABC", london);
}

// A recording that is too short is still played, but the user must learn that the position did not
// get through: the run then ends with status 1.
TEST_F(DaplowTest, SaysSoAndFailsWhenTheStreamIsTooShortToCarryThePositionWhole)
{
    // From DL1ABC-B, London's sentence takes two superframes, with the longest comment three.
    const std::string longComment(43, 'c');
    const std::string shortOfIt = "daplow: the position was not sent whole: a stream needs ";
    struct Row {
        const char* name;
        std::string comment;
        RecordingBuilder recording;
        size_t frames;
        std::string standardError; // empty where the position goes out whole
    };
    RadioHeader radio = recordedRadio();
    radio.my = "DL1ABC B";
    PositionCase london = positionCases()[0];
    // The numbers in the messages rest on these two counts. With the text superframe that goes
    // first, two superframes of sentence make 3 x 21 = 63 frames, and three make 4 x 21 = 84.
    ASSERT_EQ(gpsSuperframeCountOf(london, "DL1ABC-B"), 2u);
    london.comment = longComment;
    ASSERT_EQ(gpsSuperframeCountOf(london, "DL1ABC-B"), 3u);
    // Length alone is not enough: the third row sends 83 frames, more than the 63 needed, but
    // frame 9 of the sentence's last superframe is lacking. The two rows that succeed stop right
    // after the sentence's last frame, so no further superframe is required to complete it.
    const Row rows[] = {
        {"one superframe", "", RecordingBuilder().header(radio).frames(0, 21), 21,
         shortOfIt + "63 frames for it (3 whole superframes numbered 0 to 20), and this one held 21\n"},
        {"a frame short of the sentence's end", "",
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 20), 62,
         shortOfIt + "63 frames for it (3 whole superframes numbered 0 to 20), and this one held 62\n"},
        {"a frame of the sentence missing", "",
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 9).frames(10, 11).frames(0,
                                                                                                         21),
         83, shortOfIt + "63 frames for it (3 whole superframes numbered 0 to 20), and this one held 83\n"},
        {"a long comment in three superframes of 84 frames", longComment,
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 21), 63,
         shortOfIt + "84 frames for it (4 whole superframes numbered 0 to 20), and this one held 63\n"},
        {"just long enough: the stream's end closes the sentence", "",
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 21), 63, ""},
        {"a long comment, just long enough", longComment,
         RecordingBuilder().header(radio).frames(0, 21).frames(0, 21).frames(0, 21).frames(0, 21), 84, ""},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"-position", london.position};
        if (!row.comment.empty())
            arguments.insert(arguments.end(), {"-comment", row.comment});
        arguments.insert(arguments.end(), {"N0CALL_B", folder.write("id.dvtool", row.recording.bytes())});
        const RunResult result = run(arguments);
        // Status 1 does not mean here that nothing was sent, unlike in the refusals; the stream's
        // size is checked as well.
        EXPECT_EQ(result.exitStatus, row.standardError.empty() ? 0 : 1) << row.name;
        EXPECT_EQ(result.standardError, row.standardError) << row.name;
        // The stream itself is whole, to its end frame.
        EXPECT_EQ(receiveStream(row.frames).size(), 2 + row.frames + 1) << row.name;
    }
}

// Joined values must have the same effect as separate ones, so the frames expected are those of a
// run with -text and -position given in the usual way.
TEST_F(DaplowPositionTest, TakesAnOptionsValueAfterAnEqualsSignOrJoinedToItsNameAsSkerrinDoes)
{
    const PositionCase& london = positionCases()[0];
    expectReplay("-text=HELLO -position" + london.position, {"-text=HELLO", "-position" + london.position},
                 recordedRadio(), Recorded::NO_TEXT,
                 {{0, 21, Carried::HELLO},
                  {0, 21, Carried::SENTENCE0},
                  {0, 21, Carried::SENTENCE1},
                  {0, 21, Carried::HELLO}},
                 "DL1ABC", london);
}

TEST_F(DaplowTest, RefusesABadPositionSymbolOrCommentWithoutSendingAnything)
{
    const std::string good = folder.write("good.dvtool", testRecording(0, 1).bytes());
    // What skerrin refuses alike, then daplow's own.
    std::vector<PositionRefusal> rows = positionRefusals();
    // A second -position or -text is refused even where the first was spelled with an equals sign
    // or another option stands between them, so the two forms must count as the same option.
    rows.insert(
        rows.end(),
        {
            {"a bad position with -text",
             {"-text", "HI", "-position", "0,200"},
             "longitude \"200\" is outside -180 to 180"},
            {"-comment with -text, without -position", {"-text", "HI", "-comment", "hello"}, ""},
            {"-position given twice, once after an equals sign", {"-position=0,0", "-position", "1,1"}, ""},
            {"-text given twice around -position", {"-text", "A", "-position", "0,0", "-text", "B"}, ""},
        });
    for (const PositionRefusal& row : rows) {
        // The options have to stand in front of the repeater to be read as options; the order of
        // the two insertions here is what puts them there.
        std::vector<std::string> arguments = row.options; // before the repeater
        arguments.insert(arguments.end(), {"N0CALL_B", good});
        expectRefused(run(arguments), refusalLine("daplow", row, USAGE_LINE), row.name);
    }
    // Without its value, -position is taken for the repeater; after the repeater it names a file.
    expectRefused(run({"-position", "N0CALL_B", good}), USAGE_LINE, "-position without its value");
    // After the repeater the words become file names, and the first of them that cannot be opened
    // is reported, so "0,0" is not mentioned.
    expectRefused(run({"N0CALL_B", "-position", "0,0", good}),
                  refusedFileLines("-position", MISSING + AN_OPTION_AFTER_THE_REPEATER),
                  "-position after the repeater");
}

// The sentence names the recording's my call as its source, so whether a position can be sent
// depends on the file and not just on the options.
TEST_F(DaplowTest, RefusesAPositionUnderAMyCallThatAprsTakesForNoSourceWithoutSendingAnything)
{
    struct Row {
        const char* name;
        std::string myCall; // the recording's
        std::string reason;
    };
    // Spaces at the end of a my call are padding and do no harm, but a space before further
    // letters does. The call with the byte C9 is written as two literals because the B after it
    // would otherwise be read as part of the hex number.
    const Row rows[] = {
        {"lower case", "n0call b", "\"n\" is lower case"},
        {"blank", "        ", "it is blank"},
        {"a carriage return, which would end the sentence", "N0CALL\rB",
         "\"\\x0D\" is not a letter or a digit"},
        {"a space inside", "N0 CALL ", "it has a space inside"},
        {"a byte above 0x7F",
         "N0CALL\xC9"
         "B",
         "\"\\xC9\" is not a letter or a digit"},
        {"a colon", "N0:CALLB", "\":\" is not a letter or a digit"},
    };
    for (const Row& row : rows) {
        RadioHeader radio = recordedRadio();
        radio.my = row.myCall;
        // Four superframes are more than this sentence needs, so the refusal cannot be due to a
        // stream that is too short. The builder is given 85 for 84 frames and the header record.
        const std::string file = folder.write("id.dvtool",
                                              RecordingBuilder(85)
                                                  .header(radio)
                                                  .frames(0, 21)
                                                  .frames(0, 21)
                                                  .frames(0, 21)
                                                  .frames(0, 21)
                                                  .bytes());
        // The message shows the two bytes that do not print as \x0D and \xC9, so the expected text
        // has to spell them in the same way.
        std::string quotedCall;
        for (const char c : row.myCall)
            quotedCall += c == '\r' ? std::string("\\x0D")
                : c == '\xC9'       ? std::string("\\xC9")
                                    : std::string(1, c);
        expectRefused(run({"-position", "51.5,-0.1", "N0CALL_B", file}),
                      "daplow: my call \"" + quotedCall + "\" of \"" + file +
                          "\" cannot be the position's source: " + row.reason + ", exiting\n",
                      row.name);
        // Without a position a recording from that my call plays as it is.
        const RunResult result =
            run({"N0CALL_B",
                 folder.write("short.dvtool", RecordingBuilder(22).header(radio).frames(0, 21).bytes())});
        // The same my call is accepted without a position: the rule belongs to the sentence and
        // not to the recording.
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(receiveStream(21).size(), 2 + 21 + 1u) << row.name;
    }
}

// The header of the first file becomes the header of the stream, so a wrong check value in it is
// fatal, whereas one in a later file is passed over.
TEST_F(DaplowTest, RefusesAFirstHeaderThatFailsItsCheckWithADump)
{
    const RecordingBuilder recording =
        RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).frames(0, 3);
    const RunResult result = run({"N0CALL_B", folder.write("bad.dvtool", recording.bytes())});
    EXPECT_EQ(result.exitStatus, 1);
    // The failure is told by the dump and the status; no line with the program's name accompanies
    // it.
    EXPECT_EQ(occurrences(result.standardError, "daplow:"), 0u) << result.standardError;
    EXPECT_EQ(occurrences(result.standardError, "Header checksum failure from DVTOOL"), 1u)
        << result.standardError;
    // The last row of the dump starts at 0x20 and has nine bytes, which makes the 41 of a radio
    // header. Its two final zeros are the check value that was recorded.
    EXPECT_EQ(occurrences(result.standardError,
                          "0020:  4C 20 42 49 4E 46 4F 00 00                         *L BINFO..*"),
              1u)
        << result.standardError;
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << "something was sent";
}

// Later files are looked into before the first frame leaves, so a bad one stops the run while
// nothing is on the air.
TEST_F(DaplowTest, RefusesALaterFileThatCannotBePlayedBeforeSendingAnything)
{
    struct Row {
        const char* name;
        std::string file; // the name given
        std::string standardError;
    };
    const std::string text = folder.write("text.txt", textBytes("NOT A RECORDING"));
    // One byte less than the head's ten still holds the magic, which is why the reason differs
    // from that of the text file.
    const std::string shortFile = folder.write("short", RecordingBuilder().cut(1).bytes());
    const Row rows[] = {
        {"missing", folder.path + "/missing.dvtool",
         refusedFileLines(folder.path + "/missing.dvtool", MISSING)},
        {"without the magic", text, refusedFileLines(text, NEITHER)},
        {"empty name", "", refusedFileLines("", MISSING)},
        {"a folder", folder.path, refusedFileLines(folder.path, "it is a folder")},
        {"shorter than the file head", shortFile, refusedFileLines(shortFile, CUT_HEAD)},
    };
    const std::string first = folder.write("first", testRecording(0x00, 2).bytes());
    const std::string third = folder.write("third", testRecording(0x10, 2).bytes());
    for (const Row& row : rows) {
        // The bad file stands once between two good ones and once at the end, the second time with
        // an option in front, so its place in the list must not matter.
        expectRefused(run({"N0CALL_B", first, row.file, third}), row.standardError, row.name);
        expectRefused(run({"-text", "HI", "N0CALL_B", first, third, row.file}), row.standardError,
                      std::string(row.name) + ", last, after -text");
    }
}

// Here the fault comes to light in mid-stream, so the stream has to be closed properly: the first
// file's frames and an end frame go out, and the file after the pipe is not played.
TEST_F(DaplowTest, EndsTheStreamAtALaterFileThatCannotBeOpenedAndSaysSo)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // A pipe cannot be looked into before its turn: it is read as a recording then.
    struct Row {
        const char* name;
        std::vector<std::string> options;
        Bytes content;
        std::string reason; // why it could not be opened as a recording
    };
    const Row rows[] = {
        {"a pipe without the magic", {}, textBytes("NOT A RECORDING"), "it is not a DVTOOL recording"},
        {"a pipe shorter than the file head",
         {},
         RecordingBuilder().cut(1).bytes(),
         "it is not a DVTOOL recording"},
        {"a pipe that gives nothing, after -text", {"-text", "HI"}, Bytes(), "it is not a DVTOOL recording"},
    };
    const std::string first = folder.write("first", testRecording(0x00, 2).bytes());
    const std::string third = folder.write("third", testRecording(0x10, 2).bytes());
    for (const Row& row : rows) {
        // The row's index, taken from its address in the table, gives each pipe a path of its own.
        PipeFile pipe(folder.path + "/later" + std::to_string(&row - rows));
        std::vector<std::string> arguments = row.options;
        arguments.insert(arguments.end(), {"N0CALL_B", first, pipe.path(), third});
        ProgramRun program(DAPLOW, optionsOf(arguments));
        // The content is handed over once the program has the pipe open, which is after it has
        // turned to this file.
        ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << row.name << ": the program never opened the pipe";
        ASSERT_TRUE(pipe.write(row.content)) << row.name;
        // Closing gives the program an end of file. Without it the short contents would look like
        // a slow writer, and the run would end with the message about a stall instead.
        pipe.close();
        EXPECT_EQ(program.wait(), 1) << row.name;
        expectNoFaultReport(program);
        EXPECT_EQ(program.standardError(),
                  "daplow: unable to open the file \"" + pipe.path() + "\": " + row.reason +
                      "; the stream ended before it\n")
            << row.name;
        const std::vector<Datagram> stream = receiveStream(2);
        ASSERT_EQ(stream.size(), 2u + 2u + 1u) << row.name;
        // Frame 1 was the last, so the end frame is 42. The numbers 10 and 11 of the third file do
        // not appear.
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), "00 01 42")
            << row.name;
    }
}

TEST_F(DaplowTest, ReadsEachRecordingAsItsFramesFallDue)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // The recording comes through a pipe: the first frames must leave while the rest
    // has not been written yet.
    PipeFile pipe(folder.path + "/recording");
    // The program is started without waiting for it, since it cannot finish before this test has
    // written the rest of its recording.
    ProgramRun program(DAPLOW, optionsOf({"N0CALL_B", pipe.path()}));
    ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << "the program never opened its recording";
    ASSERT_TRUE(pipe.write(testRecording(0x00, 5).bytes()));

    // The header copies and five frames must arrive although the pipe is still open and has
    // nothing more to give. A program that read its recording to the end first would wait here and
    // send nothing.
    std::vector<Datagram> stream = receiver->receive(2 + 5, WAIT_MS);
    EXPECT_EQ(stream.size(), 2u + 5u) << "the frames written so far were not sent";
    // Built without a head or header, as these records continue the file already begun. They
    // follow as soon as the first frames are in, because a pipe that stays silent for 750 ms ends
    // the stream.
    ASSERT_TRUE(pipe.write(RecordingBuilder::raw({}).frames(0x05, 16).bytes()));
    pipe.close();

    // Sixteen further frames and the end frame complete the superframe, with numbers that go on
    // from the first part.
    for (Datagram& datagram : receiver->receive(16 + 1, WAIT_MS))
        stream.push_back(datagram);
    EXPECT_EQ(program.wait(), 0) << program.standardError();
    expectNoFaultReport(program);
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())),
              numbered(0, 21) + "40");
}

TEST_F(DaplowTest, EndsTheStreamWithItsEndFrameWhenAPipeStallsAndSaysSo)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // The writer gives the head, the header and five frames at once (less than a
    // pipe holds), then nothing until daplow has ended, however long that takes:
    // far longer than the limit. What is sent must be one whole stream, and
    // nothing of what the writer gives after it.
    const Bytes written = testRecording(0x00, 5).bytes();
    const Bytes rest = RecordingBuilder::raw({}).frames(0x05, 16).bytes();
    struct Row {
        const char* name;
        Bytes before; // what the writer gives before it pauses
        Bytes after;  // and after
    };
    Bytes cut = written; // and ten bytes of the next record
    // The second row stops in the middle of a record. Its ten bytes are not a frame yet and must
    // not be sent as one, so the same five frames are expected from both rows.
    cut.insert(cut.end(), rest.begin(), rest.begin() + 10);
    const Row rows[] = {
        {"a pause between two records", written, rest},
        {"a pause within a record", cut, Bytes(rest.begin() + 10, rest.end())},
    };
    // A write after daplow has closed the pipe fails rather than ending the test.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // Ignoring the signal makes such a write return an error; by default it would kill the test
    // process. The former setting is put back after the rows.
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    for (const Row& row : rows) {
        PipeFile pipe(folder.path + "/stalling-" + std::to_string(&row - rows));
        ProgramRun program(DAPLOW, optionsOf({"N0CALL_B", pipe.path()}));
        ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << row.name << ": the program never opened its recording";
        ASSERT_TRUE(pipe.write(row.before)) << row.name;
        // Waiting before the rest is written makes the pause longer than the limit on a machine of
        // whatever speed.
        EXPECT_EQ(program.wait(), 1) << row.name;
        expectNoFaultReport(program, row.name);
        // The result is not checked, as the write can fail once the program has gone and both
        // outcomes are fine here.
        pipe.write(row.after);
        pipe.close();
        expectEndedByAStallAfterFiveFrames(program, pipe.path(), row.name, "the frames before the pause");
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

// A later file that is a pipe is opened, and its head read, within the same time
// as its frames: a writer that never opens it, or opens it and is slow to begin,
// ends the stream there with its end frame, rather than leaving it to the gateway's
// timeout (after which its frames would make a second stream without a header).
TEST_F(DaplowTest, EndsTheStreamWithItsEndFrameWhenALaterPipeIsSlowToGiveItsHead)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // The stream is already running when the program turns to the pipe, and its last frame is
    // number 4, so the check shared with the stall test fits here too.
    const std::string first = folder.write("first.dvtool", testRecording(0x00, 5).bytes());
    struct Row {
        const char* name;
        bool writerOpens; // and writes nothing until daplow has ended
    };
    // Both cases must end alike: in one the program gets no writer for the pipe, in the other it
    // has a writer that sends no byte.
    const Row rows[] = {{"a writer that never opens the pipe", false}, {"a writer slow to begin", true}};
    for (const Row& row : rows) {
        PipeFile pipe(folder.path + "/later-" + std::to_string(&row - rows));
        ProgramRun program(DAPLOW, optionsOf({"N0CALL_B", first, pipe.path()}));
        // Without this call no writer is connected, which is what the first row is about.
        if (row.writerOpens) {
            ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << row.name << ": the program never opened the pipe";
        }
        EXPECT_EQ(program.wait(), 1) << row.name;
        expectNoFaultReport(program, row.name);
        // The message is the one for a stall between frames, so waiting for a head counts as
        // giving no frame.
        expectEndedByAStallAfterFiveFrames(program, pipe.path(), row.name, "the first file's frames");
        // The pipe's writer, if any, may then write: nothing of it is sent.
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << row.name;
    }
}

// A name must reach the file system with the bytes the user typed, whether or not the locale can
// express them, and must not be taken for an option once the repeater has been named.
TEST_F(DaplowTest, OpensFileNamesAsTheUserGaveThem)
{
    struct Row {
        const char* name;
        std::string fileName; // bytes
        Environment environment;
    };
    // The two names that begin with a hyphen stand after the repeater, where they are files. The
    // accented name is valid UTF-8 and has to be accepted in the C locale as well.
    std::vector<Row> rows = {
        {"UTF-8 name in a UTF-8 locale", "\xC3\xA9t\xC3\xA9.dvtool", UTF8_LOCALE},
        {"UTF-8 name in the C locale", "\xC3\xA9t\xC3\xA9.dvtool", C_LOCALE},
        {"name of Greek and Japanese letters, outside every ANSI code page of Windows",
         "\xCE\xA9\xE6\x97\xA5.dvtool", UTF8_LOCALE},
        {"name that begins with a hyphen", "-x", UTF8_LOCALE},
        {"name that is an option's after the repeater", "--help", UTF8_LOCALE},
    };
    Environment latin1;
    // The Latin-1 row needs a locale that is built for this test, and it is left out where that
    // does not succeed; the name would be refused under a UTF-8 locale.
    const bool latin1Built = buildLocale(folder, "en_US", "ISO-8859-1", latin1);
    if (latin1Built)
        rows.push_back({"Latin-1 name in a Latin-1 locale", "\xE9t\xE9.dvtool", latin1});
    for (const Row& row : rows) {
        folder.write(row.fileName, testRecording(0x00, 1).bytes());
        // The name is given twice, so it is opened both as the first file and as a later one; two
        // frames must arrive.
        ProgramOptions options = optionsOf({"N0CALL_B", row.fileName, row.fileName}, row.environment);
        // The names are relative to this folder. With a path in front, "-x" would no longer begin
        // with a hyphen and the row would prove nothing.
        options.workingFolder = folder.path;
        const RunResult result = runProgram(DAPLOW, options);
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << row.name;
        const std::vector<Datagram> stream = receiveStream(2);
        EXPECT_EQ(stream.size(), 2u + 2u + 1u) << row.name;
    }
    // Said at the end, after the other rows have run and been checked, so that a machine without
    // the locale still tests those.
    if (!latin1Built)
        GTEST_SKIP() << "partly skipped: this machine cannot build the locale en_US.ISO-8859-1";
}

} // namespace

} // namespace dstar
