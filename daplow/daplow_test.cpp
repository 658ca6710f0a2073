// The built daplow against a stand-in gateway bound to 127.0.0.1 port 40000.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "link/packet_layout.h"
#include "link/udp_endpoint.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_decoder.h"
#include "testing/bytes.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"
#include "testing/pipe_file.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/sender_streams.h"
#include "testing/stream_checks.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

const std::string DAPLOW = programUnderTest(DAPLOW_PATH);

const std::string USAGE_LINE =
    "daplow: invalid command line usage: daplow <repeater> <file1> <file2> ..., exiting\n";
const std::string UNOPENED_LINE = "daplow: unable to open one of the files, exiting\n";
const std::string END_PATTERN_HEX = "55 55 55 55 C8 7A 00 00 00 00 00 00";

// The radio header of the recordings of these tests: from DL1ABC (flags 40 00 00,
// suffix ID51), recorded through another repeater.
RadioHeader recordedRadio()
{
    RadioHeader radio;
    radio.flags[0] = 0x40;
    radio.rpt2 = "DB0XYZ B";
    radio.rpt1 = "DB0XYZ G";
    radio.my = "DL1ABC  ";
    radio.suffix = "ID51";
    return radio;
}

// A recording with that header and frames numbered from first.
RecordingBuilder recordingOf(uint8_t first, size_t frames)
{
    const RadioHeader radio = recordedRadio();
    return RecordingBuilder(uint32_t(frames + 1)).header(radio).frames(first, frames);
}

std::string sequenceBytesOf(const std::vector<Datagram>& stream)
{
    std::string bytes;
    for (const Datagram& datagram : stream)
        bytes += (bytes.empty() ? "" : " ") +
            hexText({datagram.bytes.size() > 14 ? datagram.bytes[14] : uint8_t(0)});
    return bytes;
}

// "00 01 ... " for the frames first, first + 1, ... count of them.
std::string numbered(uint8_t first, size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += hexText({uint8_t(first + i)}) + " ";
    return bytes;
}

class DaplowTest : public GatewayFixture {
protected:
    // Runs the program to its end, and checks that it reported no fault.
    RunResult run(const std::vector<std::string>& arguments, const Environment& environment = UTF8_LOCALE)
    {
        const RunResult result = runProgram(DAPLOW, optionsOf(arguments, environment));
        expectNoFaultReport(result);
        return result;
    }

    // The stream of a program that has ended, with frames recorded frames: headers,
    // frames, the end frame; then whatever else it sent. A datagram on loopback has
    // arrived by the time its sender has ended.
    std::vector<Datagram> receiveStream(size_t frames)
    {
        std::vector<Datagram> datagrams = receiver->receive(2 + frames + 1, WAIT_MS);
        for (Datagram& extra : receiver->takeQueued())
            datagrams.push_back(extra);
        return datagrams;
    }

    ScratchFolder folder;
};

TEST_F(DaplowTest, ReplaysARecordingByteForByte)
{
    const RecordingBuilder recording = recordingOf(0x00, 21);
    const RunResult result = run({"N0CALL_B", folder.write("one.dvtool", recording.bytes())});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");

    const std::vector<Datagram> stream = receiveStream(21);
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    const uint16_t id = streamIdOf(stream[0].bytes);
    EXPECT_GE(id, 1u);
    const std::string idHex = hexId(id);

    // The recorded flags, your call, my call and suffix; this repeater and its gateway
    // in place of the recorded ones; the default band bytes; the check value of it all.
    RadioHeader sent = recordedRadio();
    sent.rpt2 = "N0CALL B";
    sent.rpt1 = "N0CALL G";
    const Bytes radio = RecordingBuilder().header(sent).bytes();
    const std::string header = "44 53 56 54 10 00 15 09 20 00 02 01 " + idHex + " 80 " +
        hexText(Bytes(radio.begin() + 10 + 2 + 15, radio.end()));
    EXPECT_EQ(hexText(stream[0].bytes), header) << "first copy of the header";
    EXPECT_EQ(hexText(stream[1].bytes), header) << "second copy of the header";
    EXPECT_EQ(hexText(Bytes(stream[0].bytes.begin() + 18, stream[0].bytes.begin() + 34)),
              hexText(textBytes("N0CALL BN0CALL G")));

    for (unsigned n = 0; n < 21; ++n) {
        const std::string frame = "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " " +
            hexText({uint8_t(n)}) + " " + hexText(payloadOf(uint8_t(n)));
        EXPECT_EQ(hexText(stream[2 + n].bytes), frame) << "frame " << n;
    }
    EXPECT_EQ(hexText(stream[23].bytes),
              "44 53 56 54 20 00 15 09 20 00 02 01 " + idHex + " 40 " + END_PATTERN_HEX)
        << "end of stream";
}

TEST_F(DaplowTest, KeepsEveryFrameAndTheEndFrameOnTheGrid)
{
    const RunResult result = run({"N0CALL_B", folder.write("one.dvtool", recordingOf(0x00, 21).bytes())});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<Datagram> stream = receiveStream(21);
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    expectNoSlotEarly(stream, 22); // the end frame takes the slot after the last frame
    EXPECT_LT(stream[1].receivedNs - stream[0].receivedNs, 10 * MS)
        << "the header copies were not back to back";
}

TEST_F(DaplowTest, PlaysSeveralRecordingsAsOneStream)
{
    struct Row {
        const char* name;
        std::vector<Bytes> files;
        std::string sequenceBytes; // of the frames and the end frame
        size_t frames;
    };
    const Row rows[] = {
        {"twice the same superframe",
         {recordingOf(0x00, 21).bytes(), recordingOf(0x00, 21).bytes()},
         numbered(0, 21) + numbered(0, 21) + "40",
         42},
        {"numbering passed on, not renumbered",
         {recordingOf(0x00, 3).bytes(), recordingOf(0x05, 2).bytes()},
         "00 01 02 05 06 47",
         5},
        {"a recorded end frame goes out as a frame",
         {recordingOf(0x00, 20).data(0x54).bytes()},
         numbered(0, 20) + "14 40",
         21},
        {"a later file that gives no frame is passed over",
         {recordingOf(0x00, 2).bytes(), RecordingBuilder().header().bytes(), RecordingBuilder().bytes(),
          recordingOf(0x10, 1).bytes()},
         "00 01 10 51",
         3},
        {"a file cut short plays to its cut",
         {recordingOf(0x00, 3).cut(1).bytes(), recordingOf(0x10, 1).bytes()},
         "00 01 10 51",
         3},
        {"a later header refused: its frames still play",
         {recordingOf(0x00, 1).bytes(),
          RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).data(0x10).bytes()},
         "00 10 51",
         2},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"N0CALL_B"};
        for (size_t i = 0; i < row.files.size(); ++i)
            arguments.push_back(folder.write("file" + std::to_string(i), row.files[i]));
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(occurrences(result.standardError, "daplow:"), 0u)
            << row.name << ": " << result.standardError;

        std::vector<Datagram> stream = receiveStream(row.frames);
        ASSERT_EQ(stream.size(), 2 + row.frames + 1) << row.name;
        const uint16_t id = streamIdOf(stream[0].bytes);
        for (const Datagram& datagram : stream) {
            EXPECT_EQ(streamIdOf(datagram.bytes), id) << row.name << ": a packet of another stream";
            EXPECT_EQ(hexText(Bytes(datagram.bytes.begin() + 9, datagram.bytes.begin() + 12)), "00 02 01")
                << row.name << ": band bytes";
        }
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), row.sequenceBytes)
            << row.name;
        EXPECT_EQ(hexText(Bytes(stream.back().bytes.begin() + 15, stream.back().bytes.end())),
                  END_PATTERN_HEX)
            << row.name;
        expectNoSlotEarly(stream, row.frames + 1, row.name);
    }
}

TEST_F(DaplowTest, NumbersItsEndFrameAfterTheLastFrameSent)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> recorded; // sequence bytes of the recorded frames
        std::string sent;              // sequence bytes of the frames and the end frame
    };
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
        RecordingBuilder recording = recordingOf(0, 0);
        for (uint8_t sequence : row.recorded)
            recording.data(sequence);
        const RunResult result = run({"N0CALL_B", folder.write("file", recording.bytes())});
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        const std::vector<Datagram> stream = receiveStream(row.recorded.size());
        ASSERT_EQ(stream.size(), 2 + row.recorded.size() + 1) << row.name;
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), row.sent)
            << row.name;
        for (size_t i = 0; i < row.recorded.size(); ++i)
            EXPECT_EQ(hexText(Bytes(stream[2 + i].bytes.begin() + 15, stream[2 + i].bytes.end())),
                      hexText(payloadOf(row.recorded[i])))
                << row.name << ": payload of frame " << i;
    }
}

TEST_F(DaplowTest, AddressesTheRepeaterNamedOnTheCommandLine)
{
    struct Row {
        const char* name;
        std::string repeater;
        std::string rpt2; // header bytes 18 to 25
        std::string rpt1; // header bytes 26 to 33
    };
    const Row rows[] = {
        {"underscore and case", "n0call_b", "N0CALL B", "N0CALL G"},
        {"short", "n0c", "N0C     ", "N0C    G"},
        {"underscores before the cut", "n0call__xyz", "N0CALL  ", "N0CALL G"},
    };
    const std::string path = folder.write("file", recordingOf(0, 1).bytes());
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
        EXPECT_EQ(hexText(Bytes(header.begin() + 42, header.begin() + 54)),
                  hexText(textBytes("DL1ABC  ID51")))
            << row.name << ": the recorded my call and suffix";
    }
}

TEST_F(DaplowTest, RefusesBadInputWithoutSendingAnything)
{
    const std::string good = folder.write("good.dvtool", recordingOf(0, 1).bytes());
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        Environment environment;
        std::string standardError;
    };
    const Row rows[] = {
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
        {"-text after the repeater names a file", {"N0CALL_B", "-text", good}, UTF8_LOCALE, UNOPENED_LINE},
        {"Latin-1 text in a UTF-8 locale",
         {"-text", "h\xE9llo", "N0CALL_B", good},
         UTF8_LOCALE,
         "daplow: argument 2 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"first file missing", {"N0CALL_B", folder.path + "/missing", good}, UTF8_LOCALE, UNOPENED_LINE},
        {"first file without the magic",
         {"N0CALL_B", folder.write("plain", RecordingBuilder::raw(textBytes("DVTOOX0000")).header().bytes()),
          good},
         UTF8_LOCALE,
         UNOPENED_LINE},
        {"first file beginning with a voice record",
         {"N0CALL_B", folder.write("voice", RecordingBuilder().data(0).header().bytes())},
         UTF8_LOCALE,
         UNOPENED_LINE},
        {"first file without records",
         {"N0CALL_B", folder.write("head", RecordingBuilder().bytes())},
         UTF8_LOCALE,
         UNOPENED_LINE},
        {"first file empty", {"N0CALL_B", folder.write("empty", Bytes())}, UTF8_LOCALE, UNOPENED_LINE},
        {"first file a folder", {"N0CALL_B", folder.path}, UTF8_LOCALE, UNOPENED_LINE},
        {"empty file name", {"N0CALL_B", ""}, UTF8_LOCALE, UNOPENED_LINE},
        {"Latin-1 file name in a UTF-8 locale",
         {"N0CALL_B", good, folder.path + "/\xE9t\xE9"},
         UTF8_LOCALE,
         "daplow: argument 3 is not valid text in this locale's character set or in UTF-8, exiting\n"},
        {"Latin-1 repeater in the C locale",
         {"N0\xE9", good},
         C_LOCALE,
         "daplow: argument 1 is not valid text in this locale's character set or in UTF-8, exiting\n"},
    };
    std::string leftOut;
    for (const Row& row : rows) {
        if (!reachesTheProgramAsGiven(DAPLOW, row.arguments, row.environment)) {
            leftOut += std::string(" \"") + row.name + "\"";
            continue;
        }
        expectRefused(run(row.arguments, row.environment), row.standardError, row.name);
    }
    if (!leftOut.empty())
        GTEST_SKIP() << "partly skipped: Wine cannot hand a Windows program the command lines of" << leftOut;
}

TEST_F(DaplowTest, LaysATextMessageOverTheReplayByEachFramesOwnNumber)
{
    // The slow data of frames 1 to 20 for the text HELLO, as skerrin sends it.
    std::vector<std::string> helloSlowData = {"",         "30 07 D6", "3C 03 DC", "31 6F B3", "50 6F B3",
                                              "32 6F B3", "50 6F B3", "33 6F B3", "50 6F B3"};
    helloSlowData.resize(SUPERFRAME_LENGTH, "16 29 F5");
    const RadioHeader radio = recordedRadio();
    struct Row {
        const char* name;
        std::string text;
        RecordingBuilder recording;
        size_t frames;
        std::string message; // as decoded from the stream
    };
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
            ASSERT_EQ(packet.size(), VOICE_PACKET_LENGTH) << row.name;
            const uint8_t sequence = packet[SEQUENCE_OFFSET];
            const unsigned number = sequence & FRAME_NUMBER_MASK;
            const std::string frame = std::string(row.name) + ", frame " + hexText({sequence});
            const Bytes recorded = payloadOf(sequence);
            const Bytes voice(packet.begin() + VOICE_OFFSET, packet.begin() + VOICE_OFFSET + VOICE_LENGTH);
            const Bytes slowData(packet.begin() + VOICE_OFFSET + VOICE_LENGTH, packet.end());
            EXPECT_EQ(hexText(voice), hexText(Bytes(recorded.begin(), recorded.begin() + VOICE_LENGTH)))
                << frame << ": voice";
            if (number == 0 || number >= SUPERFRAME_LENGTH) {
                EXPECT_EQ(hexText(slowData), hexText(Bytes(recorded.begin() + VOICE_LENGTH, recorded.end())))
                    << frame << ": recorded slow data";
            } else if (row.text == "HELLO") {
                EXPECT_EQ(hexText(slowData), helloSlowData[number]) << frame << ": slow data";
            }
            if (number < SUPERFRAME_LENGTH) {
                uint8_t three[SLOW_DATA_LENGTH] = {slowData[0], slowData[1], slowData[2]};
                decoder.addFrame(uint8_t(number), three);
            }
        }
        EXPECT_TRUE(decoder.hasMessage()) << row.name;
        EXPECT_EQ(decoder.message(), row.message) << row.name;
        EXPECT_EQ(hexText(Bytes(stream.back().bytes.begin() + VOICE_OFFSET, stream.back().bytes.end())),
                  END_PATTERN_HEX)
            << row.name << ": the end frame";
    }
}

TEST_F(DaplowTest, RefusesAFirstHeaderThatFailsItsCheckWithADump)
{
    const RecordingBuilder recording =
        RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).frames(0, 3);
    const RunResult result = run({"N0CALL_B", folder.write("bad.dvtool", recording.bytes())});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(occurrences(result.standardError, "daplow:"), 0u) << result.standardError;
    EXPECT_EQ(occurrences(result.standardError, "Header checksum failure from DVTOOL"), 1u)
        << result.standardError;
    EXPECT_EQ(occurrences(result.standardError,
                          "0020:  4C 20 42 49 4E 46 4F 00 00                         *L BINFO..*"),
              1u)
        << result.standardError;
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << "something was sent";
}

TEST_F(DaplowTest, EndsTheStreamAtALaterFileThatCannotBeOpenedAndSaysSo)
{
    struct Row {
        const char* name;
        std::string unopened; // the name given
    };
    const Row rows[] = {
        {"missing", folder.path + "/missing.dvtool"},
        {"without the magic", folder.write("text.txt", textBytes("NOT A RECORDING"))},
        {"empty name", ""},
        {"a folder", folder.path},
        {"shorter than the file head", folder.write("short", RecordingBuilder().cut(1).bytes())},
    };
    const std::string first = folder.write("first", recordingOf(0x00, 2).bytes());
    const std::string third = folder.write("third", recordingOf(0x10, 2).bytes());
    for (const Row& row : rows) {
        const RunResult result = run({"N0CALL_B", first, row.unopened, third});
        EXPECT_EQ(result.exitStatus, 1) << row.name;
        EXPECT_EQ(result.standardError,
                  "daplow: unable to open the file \"" + row.unopened + "\", the stream ended before it\n")
            << row.name;
        const std::vector<Datagram> stream = receiveStream(2);
        ASSERT_EQ(stream.size(), 2u + 2u + 1u) << row.name;
        EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())), "00 01 42")
            << row.name;
    }

    // After -text and its value, the message still names the file that was not opened.
    const std::string missing = folder.path + "/missing.dvtool";
    const RunResult result = run({"-text", "HI", "N0CALL_B", first, missing, third});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "daplow: unable to open the file \"" + missing + "\", the stream ended before it\n");
    EXPECT_EQ(receiveStream(2).size(), 2u + 2u + 1u);
}

TEST_F(DaplowTest, ReadsEachRecordingAsItsFramesFallDue)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // The recording comes through a pipe: the first frames must leave while the rest
    // has not been written yet.
    PipeFile pipe(folder.path + "/recording");
    ProgramRun program(DAPLOW, optionsOf({"N0CALL_B", pipe.path()}));
    ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << "the program never opened its recording";
    ASSERT_TRUE(pipe.write(recordingOf(0x00, 5).bytes()));

    std::vector<Datagram> stream = receiver->receive(2 + 5, WAIT_MS);
    EXPECT_EQ(stream.size(), 2u + 5u) << "the frames written so far were not sent";
    ASSERT_TRUE(pipe.write(RecordingBuilder::raw({}).frames(0x05, 16).bytes()));
    pipe.close();

    for (Datagram& datagram : receiver->receive(16 + 1, WAIT_MS))
        stream.push_back(datagram);
    EXPECT_EQ(program.wait(), 0) << program.standardError();
    expectNoFaultReport(program);
    ASSERT_EQ(stream.size(), 2u + 21u + 1u);
    EXPECT_EQ(sequenceBytesOf(std::vector<Datagram>(stream.begin() + 2, stream.end())),
              numbered(0, 21) + "40");
}

TEST_F(DaplowTest, OpensFileNamesAsTheUserGaveThem)
{
    struct Row {
        const char* name;
        std::string fileName; // bytes
        Environment environment;
    };
    std::vector<Row> rows = {
        {"UTF-8 name in a UTF-8 locale", "\xC3\xA9t\xC3\xA9.dvtool", UTF8_LOCALE},
        {"UTF-8 name in the C locale", "\xC3\xA9t\xC3\xA9.dvtool", C_LOCALE},
        {"name of Greek and Japanese letters, outside every ANSI code page of Windows",
         "\xCE\xA9\xE6\x97\xA5.dvtool", UTF8_LOCALE},
        {"name that begins with a hyphen", "-x", UTF8_LOCALE},
        {"name that is an option's after the repeater", "--help", UTF8_LOCALE},
    };
    Environment latin1;
    const bool latin1Built = buildLocale(folder, "en_US", "ISO-8859-1", latin1);
    if (latin1Built)
        rows.push_back({"Latin-1 name in a Latin-1 locale", "\xE9t\xE9.dvtool", latin1});
    for (const Row& row : rows) {
        folder.write(row.fileName, recordingOf(0x00, 1).bytes());
        ProgramOptions options = optionsOf({"N0CALL_B", row.fileName, row.fileName}, row.environment);
        options.workingFolder = folder.path;
        const RunResult result = runProgram(DAPLOW, options);
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << row.name;
        const std::vector<Datagram> stream = receiveStream(2);
        EXPECT_EQ(stream.size(), 2u + 2u + 1u) << row.name;
    }
    if (!latin1Built)
        GTEST_SKIP() << "partly skipped: this machine cannot build the locale en_US.ISO-8859-1";
}

} // namespace

} // namespace dstar
