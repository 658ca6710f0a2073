// Runs the built dsvtdump as the gateway on 127.0.0.1 port 40000, with real
// senders: skerrin, and link packets written by the test.

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "link/packet_layout.h"
#include "link/voice_frame.h"
#include "recording/record_parser.h"
#include "testing/bound_port.h"
#include "testing/build_paths.h"
#include "testing/datagram_flood.h"
#include "testing/fault_report.h"
#include "testing/gateway_receiver.h"
#include "testing/process_memory.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shell_run.h"
#include "testing/small_disk.h"
#include "testing/test_streams.h"
#include "testing/tested_program.h"
#include "testing/wav_contents.h"

namespace dstar {

namespace {

// The listener under test and the two senders it is tried with. runProgram gives back the result
// of a run that has ended; a ProgramRun goes on beside the test until wait, which is how a
// listener and a sender run at once.
const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);
const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);

// Waits until something listens on the gateway port, for at most 20 seconds:
// far beyond a start under Wine or qemu on a loaded machine.
bool waitUntilListening()
{
    // A datagram sent before the port is bound finds no reader, so a test passes this before it
    // sends or signals.
    return waitUntilUdpPortIsBound(GATEWAY_PORT, 20000);
}

// Sends the datagrams to the gateway port from one socket, as one sender would.
// With a turn, in turns of that many, each once the listener has read the turn
// before, so that none is dropped whatever the machine's load; it stops when
// the listener has gone.
void sendToGateway(const std::vector<Bytes>& datagrams, size_t turn = 0)
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in gateway = {};
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(40000);
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (size_t i = 0; i < datagrams.size(); ++i) {
        // The test for 0 comes first, as a modulo by 0 is undefined. With a turn of 100 it waits
        // before datagrams 0, 100, 200 and so on; the wait before datagram 0 lets the listener
        // finish what was sent earlier.
        if (turn > 0 && i % turn == 0) {
            EXPECT_TRUE(waitUntilUdpPortIsDrained(GATEWAY_PORT, 60000)) << "the listener stopped reading";
            // A listener that ends on a failed write closes its port, and the rest of the
            // datagrams would have no reader; leaving here is no failure of the test.
            if (!udpPortIsBound(GATEWAY_PORT))
                break;
        }
        // The count sent must be the datagram's whole length. For an empty datagram that is 0,
        // which is a success, while a failed send gives -1.
        EXPECT_EQ(::sendto(handle, datagrams[i].data(), datagrams[i].size(), 0,
                           reinterpret_cast<const sockaddr*>(&gateway), sizeof gateway),
                  ssize_t(datagrams[i].size()));
    }
    ::close(handle);
}

// Follows a message from skerrin's command line to the JSON report. The callsign n0call_b arrives
// in capitals with a space for the underscore, and the 17 characters of the text arrive with 3
// spaces after them, which fills the 20 of a text message.
TEST(Dsvtdump, ShowsTheTextMessageThatSkerrinSent)
{
    // -c 1 ends the listener after one stream, so that wait below returns without a signal; -j
    // makes its output one JSON object.
    ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-j"}));
    ASSERT_TRUE(waitUntilListening());
    const RunResult sent = runProgram(SKERRIN, optionsOf({"n0call_b", "-text", "NET TONIGHT 20:00"}));
    expectNoFaultReport(sent);
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);

    // With these arguments parse gives a discarded value for bad JSON in place of an exception, so
    // the assertion below can show the output that was not JSON.
    const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
    ASSERT_FALSE(stream.is_discarded()) << dump.standardOutput();
    EXPECT_EQ(stream["text"], "NET TONIGHT 20:00   ");
    EXPECT_EQ(stream["header"]["rpt2_call"], "N0CALL B");
    EXPECT_EQ(stream["header"]["checksum"], "ok");
    EXPECT_EQ(stream["header"]["copies"], 2);
    // One superframe: frames 0 to 20. The end frame is not counted among them but reported on its
    // own.
    EXPECT_EQ(stream["frames"], 21);
    EXPECT_EQ(stream["sequence_errors"], 0);
    EXPECT_EQ(stream["end_frame"], true);
    // Windows gives no kernel arrival times: a Windows dsvtdump times each datagram
    // when it reads it, and a header read late makes the frames after it look early.
    if (!isWindowsProgram(DSVTDUMP)) {
        EXPECT_GE(stream["lateness_max_ms"].get<double>(), 0.0);
    }
}

// The voice and slow-data bytes of each data frame of a recording, in order.
std::vector<Bytes> payloadsOf(const Bytes& recording)
{
    std::vector<Bytes> payloads;
    size_t offset = RECORDING_HEAD_LENGTH;
    // record lives outside the loop body because the step to the next record needs its size.
    // Reading starts after the head and stops at the end of the bytes.
    for (RecordRead record; offset < recording.size(); offset += record.size) {
        record = readRecordFrom(recording.data() + offset, recording.size() - offset);
        // What cannot be read as a record ends the list, so a damaged recording shows up as too
        // few payloads in the comparisons of the callers.
        if (record.type == RECORD_NONE)
            break;
        if (record.type == RECORD_DATA)
            payloads.emplace_back(record.body, record.body + record.bodyLength);
    }
    return payloads;
}

Bytes contentOf(const std::string& path)
{
    return textBytes(readFile(path));
}

// skerrin's stream is captured, daplow replays the capture to another repeater, and a second
// listener captures the replay. The headers differ (N0CALL B, then N0CALL C) and daplow stamps its
// own stream identifier, so the two files are not expected to be equal; the voice and slow data of
// their frames must be.
TEST(Dsvtdump, AStreamCapturedAndReplayedArrivesWithTheSamePayloads)
{
    const ScratchFolder folder;
    const std::string first = folder.path + "/sent.dvtool";
    const std::string second = folder.path + "/replayed.dvtool";
    {
        // This listener has ended, and freed the port, before the next block starts the second
        // one; the two could not listen at the same time.
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-w", first}));
        ASSERT_TRUE(waitUntilListening());
        const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "ROUND TRIP"}));
        expectNoFaultReport(sent);
        ASSERT_EQ(sent.exitStatus, 0);
        ASSERT_EQ(dump.wait(), 0) << dump.standardError();
        expectNoFaultReport(dump);
    }
    {
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-w", second, "-j"}));
        ASSERT_TRUE(waitUntilListening());
        const RunResult replay = runProgram(DAPLOW, optionsOf({"N0CALL_C", first}));
        expectNoFaultReport(replay);
        ASSERT_EQ(replay.exitStatus, 0) << replay.standardError;
        ASSERT_EQ(dump.wait(), 0) << dump.standardError();
        expectNoFaultReport(dump);
        const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
        EXPECT_EQ(stream["text"], "ROUND TRIP          ") << dump.standardOutput();
        EXPECT_EQ(stream["header"]["rpt2_call"], "N0CALL C");
        EXPECT_EQ(stream["end_frame"], true);
    }
    const std::vector<Bytes> sent = payloadsOf(contentOf(first));
    // 21 and not 22: the end frame is not kept in a capture. Checking the size keeps two empty
    // lists from passing as equal.
    EXPECT_EQ(sent.size(), 21u);
    EXPECT_EQ(payloadsOf(contentOf(second)), sent);
}

// A stray datagram of 12 bytes and a stream without an end frame, cut off by the interrupt. An
// interrupt is an ordinary end: the open stream is still reported, with its last sequence number
// and the missing end frame, and the exit status is 0.
TEST(Dsvtdump, ShowsWhatItHasWhenInterruptedAndCountsWhatIsNotALinkPacket)
{
    ProgramRun dump(DSVTDUMP, optionsOf({"-v"}));
    ASSERT_TRUE(waitUntilListening());
    std::vector<Bytes> datagrams = {textBytes("not a packet")};
    for (const Arrival& arrival : streamOf({0, 1, 2}, false))
        datagrams.push_back(arrival.packet);
    sendToGateway(datagrams); // they wait in the listener's socket when it has not read them yet
    ::kill(dump.processId(), SIGINT);
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    const std::string& output = dump.standardOutput();
    // The 12 characters of the stray text in hexadecimal, as -v shows them.
    EXPECT_NE(output.find("not a link packet (12 bytes): 6E 6F 74 20 61 20 70 61 63 6B 65 74\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("stream 1234 from 127.0.0.1:"), std::string::npos) << output;
    EXPECT_NE(output.find("  frames: 3, sequence 00 to 02, 0 sequence errors, no end frame"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("1 datagrams were not link packets\n"), std::string::npos) << output;
}

// Makes the write at the end of a stream fail, though the check at the start passed: the folder of
// the output file is removed while the program listens. The failure has to appear in the stream's
// report, on standard error and in the exit status.
TEST(Dsvtdump, FailsWhenAStreamOpenAtAnInterruptCannotBeWritten)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "Wine keeps a folder that a Windows program may write to from being removed";
    struct Case {
        std::string option;
        std::string file;
        std::string failedLine; // the report's line for the file that failed
    };
    for (const Case& row : std::vector<Case>{
             {"-w", "capture.dvtool", "  not written whole: "},
             {"-A", "voice.wav", "  voice not written whole: "},
         }) {
        SCOPED_TRACE(row.option);
        ScratchFolder folder;
        // A folder that is there when it starts, and gone by the stream's end.
        const std::string gone = folder.path + "/gone";
        ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
        const std::string file = gone + "/" + row.file;
        ProgramRun dump(DSVTDUMP, optionsOf({row.option, file}));
        ASSERT_TRUE(waitUntilListening());
        // rmdir removes an empty folder only, so its success also shows that no file of the check
        // at the start is left.
        ASSERT_EQ(::rmdir(gone.c_str()), 0) << "the check at its start left something in the folder";
        std::vector<Bytes> datagrams;
        for (const Arrival& arrival : streamOf({0, 1, 2}, false))
            datagrams.push_back(arrival.packet);
        sendToGateway(datagrams);
        ::kill(dump.processId(), SIGINT);
        EXPECT_EQ(dump.wait(), 1);
        expectNoFaultReport(dump);
        // The first line, which says that it listens, is skipped below. The 5 datagrams are two
        // header copies and frames 0 to 2.
        const std::string& errors = dump.standardError();
        const std::string reason = "unable to write the file \"" + file + "\": No such file or directory";
        // What it received is said before the failure, which is its last word.
        EXPECT_EQ(errors.substr(errors.find('\n') + 1),
                  "dsvtdump: 5 datagrams received, 0 dropped by the kernel\ndsvtdump: " + reason +
                      ", exiting\n")
            << errors;
        // The stream's report is not lost: it says what became of its file.
        const std::string& output = dump.standardOutput();
        EXPECT_NE(output.find("  frames: 3, sequence 00 to 02, 0 sequence errors, no end frame"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(row.failedLine + reason + "\n"), std::string::npos) << output;
    }
}

// Each row names a file that cannot serve as a capture, and the program must end with status 1
// before it listens. The message names the file that failed, which in the fourth row is the one
// for the second stream.
TEST(Dsvtdump, FindsAtItsStartThatACaptureCannotBeWrittenAndLeavesNothingBehind)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "the names and devices of this test are Linux's";
    const ScratchFolder folder;
    const std::string readOnly = folder.path + "/read-only";
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
    // 248 letters and the 7 characters of .dvtool make 255, the limit of a name on the usual file
    // systems of Linux. One more letter is too long at once, while the bare name fails at its
    // second file, where -2 makes it 257.
    const std::string longest = std::string(255 - 7, 'x') + ".dvtool"; // the longest name a folder holds
    struct Case {
        std::string name;
        std::string file;
        std::string reason; // of the file named
        bool asRootToo;     // root may write where the permissions say no one may
    };
    const std::vector<Case> cases = {
        {"a folder that does not exist", folder.path + "/missing/capture.dvtool",
         "\"" + folder.path + "/missing/capture.dvtool\": No such file or directory", true},
        {"a read-only folder", readOnly + "/capture.dvtool",
         "\"" + readOnly + "/capture.dvtool\": Permission denied", false},
        {"a name too long", folder.path + "/x" + longest,
         "\"" + folder.path + "/x" + longest + "\": File name too long", true},
        {"a name whose second file's is too long", folder.path + "/" + longest,
         "\"" + folder.path + "/" + std::string(255 - 7, 'x') + "-2.dvtool\": File name too long", true},
        {"a full device", "/dev/full",
         "\"/dev/full\": it is not a regular file, whose record count can be written when its stream ends",
         true},
    };
    // Permissions do not hold root back, so for root the read-only folder would take the file, the
    // program would go on listening, and wait would not return.
    const bool root = ::geteuid() == 0;
    for (const Case& row : cases) {
        if (root && !row.asRootToo)
            continue;
        ProgramRun dump(DSVTDUMP, optionsOf({"-w", row.file}));
        EXPECT_EQ(dump.wait(), 1) << row.name;
        expectNoFaultReport(dump, row.name);
        EXPECT_EQ(dump.standardError(), "dsvtdump: unable to write the file " + row.reason + ", exiting\n")
            << row.name;
        EXPECT_EQ(dump.standardOutput(), "") << row.name;
        // The folder made above is all that may be there: a file made as a probe must be gone
        // again, also when the first name could be opened and the second could not.
        EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"read-only"})
            << row.name << ": junk left behind";
    }
    // One that can be written is left as it was, and none is made before a stream.
    const std::string kept = folder.write("kept.dvtool", "old");
    // The check at the start must not empty an existing file; no stream comes before the
    // interrupt, so the old content has to stay.
    ProgramRun dump(DSVTDUMP, optionsOf({"-w", kept, "-c", "1"}));
    ASSERT_TRUE(waitUntilListening());
    ::kill(dump.processId(), SIGINT);
    EXPECT_EQ(dump.wait(), 0) << dump.standardError();
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"kept.dvtool", "read-only"}));
    EXPECT_EQ(readFile(kept), "old");
}

// Three frames and no end frame: silence has to end the stream. Since -c 1 waits for one ended
// stream, the program's own exit shows that it noticed.
TEST(Dsvtdump, EndsAStreamWithoutItsEndFrameAfterASecondOfSilence)
{
    ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-j"}));
    ASSERT_TRUE(waitUntilListening());
    std::vector<Bytes> datagrams;
    for (const Arrival& arrival : streamOf({0, 1, 2}, false))
        datagrams.push_back(arrival.packet);
    sendToGateway(datagrams);
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
    ASSERT_FALSE(stream.is_discarded()) << dump.standardOutput();
    EXPECT_EQ(stream["frames"], 3);
    EXPECT_EQ(stream["end_frame"], false);
    EXPECT_EQ(stream["end_sequence"], nullptr);
    EXPECT_GE(dump.durationNs(), 1000000000); // it waited out the second
}

// The bytes of text that a terminal would act on: any below 0x20 but the line
// feed, and DEL.
std::string controlBytesIn(const std::string& text)
{
    std::string found;
    for (const char byte : text) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // so count as below 0x20. With it, UTF-8 text passes, while an escape byte is found and
        // listed as 1B.
        if ((uint8_t(byte) < 0x20 && byte != '\n') || uint8_t(byte) == 0x7F)
            found += hexText({uint8_t(byte)}) + " ";
    }
    return found;
}

// Text from the air reaches a terminal through the report, so bytes that a terminal obeys must
// come out as visible escapes. The first part sends such bytes in a text message, the second reads
// a recording whose callsigns are NUL bytes, which must not cut the output short.
TEST(Dsvtdump, ShowsControlBytesFromTheNetworkAsEscapesAndNeverStopsAtANul)
{
    {
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1"}));
        ASSERT_TRUE(waitUntilListening());
        // The text holds the sequences that set a terminal's title and clear its screen. Its 14
        // characters fit into a message, so none of it is cut off.
        const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL", "-text", "\x1b]0;pwned\a\x1b[2J"}));
        expectNoFaultReport(sent);
        ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
        ASSERT_EQ(dump.wait(), 0) << dump.standardError();
        expectNoFaultReport(dump);
        EXPECT_EQ(controlBytesIn(dump.standardOutput()), "") << dump.standardOutput();
        // Here the backslash is doubled: the report must hold the four characters of the escape,
        // not the byte.
        EXPECT_NE(dump.standardOutput().find("  text: \"\\x1b]0;pwned\\x07\\x1b[2J"), std::string::npos)
            << dump.standardOutput();
    }
    // A header record of 15 bytes: the rest of the header, callsigns and all, is
    // zero-filled, as daplow plays it.
    const ScratchFolder folder;
    // A whole header is built only to take its first 15 bytes: RECORDING_HEAD_LENGTH skips the
    // file's head and 2 more its length field. The new recording then declares 15 as the length of
    // its first record.
    Bytes shortHeader = RecordingBuilder(3).header().frames(0, 2).bytes();
    const std::string path =
        folder.write("short.dvtool",
                     RecordingBuilder(2)
                         .lengthAndPacket(15,
                                          Bytes(shortHeader.begin() + RECORDING_HEAD_LENGTH + 2,
                                                shortHeader.begin() + RECORDING_HEAD_LENGTH + 2 + 15))
                         .frames(0, 0)
                         .bytes());
    const RunResult result = runProgram(DSVTDUMP, optionsOf({"-r", path}));
    expectNoFaultReport(result);
    EXPECT_EQ(controlBytesIn(result.standardOutput), "") << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("my \\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00/"), std::string::npos)
        << result.standardOutput;
    // This line comes after the callsigns, so finding it shows that the NUL bytes did not end the
    // output.
    EXPECT_NE(result.standardOutput.find("  records: 2 in the head"), std::string::npos)
        << result.standardOutput;
}

// Each recording is inspected with -r, and the end of the output tells where reading stopped. What
// follows a readable head is reported with status 0, even if damaged; a file that is no recording
// or cannot be read ends with status 1 and a line on standard error.
TEST(Dsvtdump, InspectsARecordingAndSaysWhereReadingStops)
{
    const ScratchFolder folder;
    struct Case {
        std::string name;
        std::string path;
        int exitStatus;
        std::string lastLine; // of standard output, or the line on standard error
    };
    // Offsets count from the start of the file: head 10, header record 2 + 56, so record 2 is at
    // 68 and record 3, after one frame of 2 + 27, at 97. The bytes 2C 01 are a length with its low
    // byte first, 0x012C = 300, above the greatest allowed 270.
    const std::vector<Case> cases = {
        {"a whole recording", folder.write("whole.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes()),
         0, "  records: 3 in the head, 3 found, read to the end of the file\n"},
        {"a recording cut short",
         folder.write("cut.dvtool", RecordingBuilder(3).header().frames(0, 2).cut(1).bytes()), 0,
         "  records: 3 in the head, 2 found; reading stops at record 3 (offset 97): cut short (28 of its 29 "
         "bytes)\n"},
        {"a recording with a length out of range",
         folder.write("long.dvtool", RecordingBuilder(3).header().frames(0, 1).append({0x2C, 0x01}).bytes()),
         0,
         "  records: 3 in the head, 2 found; reading stops at record 3 (offset 97): length out of range (length "
         "300, outside 15 to 270)\n"},
        {"a recording with a record that is not a link packet",
         folder.write("odd.dvtool", RecordingBuilder(3).header().lengthAndPacket(27, Bytes(27, 'X')).bytes()),
         0,
         "  records: 3 in the head, 1 found; reading stops at record 2 (offset 68): bad signature (found 58 58 58 "
         "58 (\"XXXX\") where \"DSVT\" belongs)\n"},
        {"a first record that is not a header",
         folder.write("voice.dvtool", RecordingBuilder(2).frames(0, 2).bytes()), 0,
         "  the first record is not a header: daplow refuses it as the first file\n"},
        {"a header whose checksum is bad",
         folder.write("bad.dvtool",
                      RecordingBuilder(2).header(RadioHeader(), CheckValue::SWAPPED).frames(0, 1).bytes()),
         0, "  the header's checksum is bad: daplow refuses it as the first file\n"},
        {"not a recording", folder.write("text.txt", "HELLO\n"), 1,
         "dsvtdump: \"" + folder.path + "/text.txt\" is not a DVTOOL recording, exiting\n"},
        {"a folder", folder.path, 1, "dsvtdump: unable to read the file \"" + folder.path + "\", exiting\n"},
        {"no such file", folder.path + "/missing", 1,
         "dsvtdump: unable to read the file \"" + folder.path + "/missing\", exiting\n"},
    };
    for (const Case& row : cases) {
        const RunResult result = runProgram(DSVTDUMP, optionsOf({"-r", row.path}));
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, row.exitStatus) << row.name;
        const std::string& shown = row.exitStatus == 0 ? result.standardOutput : result.standardError;
        // Without this the subtraction below would wrap round for a short output, and substr would
        // throw.
        ASSERT_GE(shown.size(), row.lastLine.size()) << row.name;
        EXPECT_EQ(shown.substr(shown.size() - row.lastLine.size()), row.lastLine) << row.name << ":\n"
                                                                                  << shown;
    }
}

// The JSON form gives the reason for stopping and, apart from it, the value that caused it, or
// null where there is none to show. header_accepted is false both for a header with a bad checksum
// and for a recording that has no header.
TEST(Dsvtdump, NamesTheValueThatStoppedReadingInJson)
{
    const ScratchFolder folder;
    struct Case {
        std::string name;
        std::string path;
        std::string reason;
        nlohmann::json value;
        bool headerAccepted = true;
    };
    const std::vector<Case> cases = {
        {"a whole recording", folder.write("whole.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes()),
         "end of file", nullptr},
        {"a length out of range",
         folder.write("long.dvtool", RecordingBuilder(3).header().frames(0, 1).append({0x2C, 0x01}).bytes()),
         "length out of range", "length 300, outside 15 to 270"},
        {"a second header",
         folder.write("two.dvtool", RecordingBuilder(4).header().frames(0, 1).header().frames(1, 1).bytes()),
         "second header", nullptr},
        {"a header whose checksum is bad",
         folder.write("bad.dvtool",
                      RecordingBuilder(2).header(RadioHeader(), CheckValue::ZERO).frames(0, 1).bytes()),
         "end of file", nullptr, false},
        {"no header", folder.write("voice.dvtool", RecordingBuilder(1).frames(0, 1).bytes()), "end of file",
         nullptr, false},
    };
    for (const Case& row : cases) {
        const RunResult result = runProgram(DSVTDUMP, optionsOf({"-r", row.path, "-j"}));
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, 0) << row.name;
        const nlohmann::json inspection = nlohmann::json::parse(result.standardOutput, nullptr, false);
        ASSERT_FALSE(inspection.is_discarded()) << row.name << ": " << result.standardOutput;
        EXPECT_EQ(inspection["stop"]["reason"], row.reason) << row.name;
        // Asked first because operator[] of a const object must not be given a key that is not
        // there; and a missing value would not be the same as a null one.
        ASSERT_TRUE(inspection["stop"].contains("value")) << row.name;
        EXPECT_EQ(inspection["stop"]["value"], row.value) << row.name;
        EXPECT_EQ(inspection["header_accepted"], row.headerAccepted) << row.name;
    }
}

// A recording whose frames carry this slow data, silent voice, after its header.
Bytes recordingCarrying(const std::vector<FrameSlowData>& slowData)
{
    // The count in the head is the header and one record for each item of slow data.
    RecordingBuilder recording(uint32_t(1 + slowData.size()));
    recording.header();
    for (size_t i = 0; i < slowData.size(); ++i) {
        // A payload is the voice bytes followed by the slow data, so the slow data goes in at
        // VOICE_LENGTH. The sequence number restarts after 20: item 21 has number 0 again.
        Bytes payload(PAYLOAD_LENGTH);
        std::copy(VOICE_SILENCE.begin(), VOICE_SILENCE.end(), payload.begin());
        std::copy(slowData[i].begin(), slowData[i].end(), payload.begin() + VOICE_LENGTH);
        recording.data(uint8_t(i % 21), payload);
    }
    return recording.bytes();
}

// Builds recordings whose slow data holds a position sentence and checks both report forms. A
// sentence whose CRC fails must still be shown as it was received, but its latitude must be null.
TEST(Dsvtdump, ReportsThePositionARecordingCarries)
{
    const ScratchFolder folder;
    // Latitude and longitude are in hundredths of an arc minute, 6000 to the degree: 309044 / 6000
    // = 51.5073 north, and -767 / 6000 = -0.1278, which the report prints as 0.1278 W.
    const StationPosition station = {{309044, -767}, "D&", "Repeater 439.975 -5"};
    const std::string sentence = sentenceFrom(station);
    const std::string bad = sentenceWithABadCrc(station);
    struct Case {
        std::string name;
        std::vector<FrameSlowData> slowData;
        std::string line; // the report's position line
        nlohmann::json crcHolds;
        nlohmann::json latitude;
    };
    const std::string read =
        "  position: 51.5073 N 0.1278 W (IO91wm), symbol D&, from N0CALL-B at 12:34:56 UTC, "
        "comment \"Repeater 439.975 -5\"\n";
    // In the second row the recording ends with the sentence, so it has to be recognised without
    // slow data after it. In the third the last byte of the sentence, a carriage return, is taken
    // off and written as the escape that the report shows.
    const std::vector<Case> cases = {
        {"closed by text", positionSlowData({sentence}), read, true, 309044 / 6000.0},
        {"the recording ends after the sentence", positionSlowData({sentence}, false), read, true,
         309044 / 6000.0},
        {"a bad CRC", positionSlowData({bad}),
         "  position: CRC fails: \"" + bad.substr(0, bad.size() - 1) + "\\x0d\"\n", false, nullptr},
    };
    for (const Case& row : cases) {
        const std::string path = folder.write("position.dvtool", recordingCarrying(row.slowData));
        const RunResult text = runProgram(DSVTDUMP, optionsOf({"-r", path}));
        expectNoFaultReport(text, row.name);
        EXPECT_EQ(text.exitStatus, 0) << row.name;
        // The expected part starts with the end of the line before and runs over the text line, so
        // it also fixes the position line's place right after the text.
        EXPECT_NE(text.standardOutput.find("\n  text: \"HELLO               \"\n" + row.line),
                  std::string::npos)
            << row.name << ":\n"
            << text.standardOutput;

        const RunResult json = runProgram(DSVTDUMP, optionsOf({"-r", path, "-j"}));
        expectNoFaultReport(json, row.name);
        EXPECT_EQ(json.exitStatus, 0) << row.name;
        const nlohmann::json object = nlohmann::json::parse(json.standardOutput, nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name << ": " << json.standardOutput;
        const nlohmann::json& position = object["position"];
        EXPECT_EQ(position["crc_holds"], row.crcHolds) << row.name;
        EXPECT_EQ(position["latitude"], row.latitude) << row.name;
        EXPECT_EQ(position["sentence"], row.crcHolds == true ? sentence : bad) << row.name;
        if (row.crcHolds == true) {
            EXPECT_EQ(position["locator"], "IO91wm") << row.name;
            EXPECT_EQ(position["comment"], "Repeater 439.975 -5") << row.name;
            EXPECT_EQ(position["source"], "N0CALL-B") << row.name;
            EXPECT_EQ(position["time"], "12:34:56") << row.name;
        }
    }
}

// Shows that -r reads one record at a time by measuring memory: the same 21 records alone, at the
// front of a sparse file of 1 GiB and at the front of a pipe that never ends. The output must be
// right as well, so that a program that gives up early does not pass.
TEST(Dsvtdump, InspectsAHugeFileAndAnEndlessPipeARecordAtATime)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_MEMORY_IS_WINES_OWN;
    // The peak counts the copy of this test that fork made before exec, so it
    // can only over-state the program's own. Were the input read whole, the
    // file alone would take 1 GiB, and the pipe would grow without end.
    constexpr long PEAK_BOUND_KIB = 16 * 1024;
    const ScratchFolder folder;
    // The head claims 0 records while 21 follow, and all 21 must be found. They end at 10 + 58 +
    // 20 * 29 = 648 bytes, the offset at which the zeros begin in the other two inputs.
    const Bytes records = RecordingBuilder(0).header().frames(0, 20).bytes();
    const std::string small = folder.write("small.dvtool", records);
    const std::string huge = folder.write("huge.dvtool", records);
    ASSERT_EQ(::truncate(huge.c_str(), off_t(1) << 30), 0) << "a sparse file of 1 GiB";
    // What follows the records is zeros: a length of 0 stops the reading there.
    const std::string stop =
        "  records: 0 in the head, 21 found; reading stops at record 22 (offset 648): length "
        "out of range (length 0, outside 15 to 270)\n";
    ProgramOptions endless;
    endless.hostTool = true;
    // cat goes on with /dev/zero until its reader is gone. A program that reads on to the end of
    // its input would never finish here; one that stops at the length 0 closes the pipe, which
    // ends cat too.
    endless.arguments = {"-c",
                         "cat " + small + " /dev/zero | exec " + shellCommandOf(DSVTDUMP) + " -r /dev/stdin"};
    struct Case {
        std::string name;
        std::string program;
        ProgramOptions options;
        std::string lastLine;
    };
    const std::vector<Case> cases = {
        {"the records alone", DSVTDUMP, optionsOf({"-r", small}),
         "  records: 0 in the head, 21 found, read to the end of the file\n"},
        {"a sparse file of 1 GiB", DSVTDUMP, optionsOf({"-r", huge}), stop},
        {"an endless pipe", "/bin/sh", endless, stop},
    };
    // Peak of the first row, which the growth of the later rows is measured against; the row with
    // the records alone must therefore stay first.
    long smallKiB = 0;
    for (const Case& row : cases) {
        ProgramRun run(row.program, row.options);
        EXPECT_EQ(run.wait(), 0) << row.name << ": " << run.standardError();
        expectNoFaultReport(run, row.name);
        const std::string& shown = run.standardOutput();
        ASSERT_GE(shown.size(), row.lastLine.size()) << row.name << ": " << shown;
        EXPECT_EQ(shown.substr(shown.size() - row.lastLine.size()), row.lastLine) << row.name << ":\n"
                                                                                  << shown;
        EXPECT_NE(shown.find(", 21 found"), std::string::npos) << row.name;
        // Linux gives ru_maxrss in KiB, the unit of the bounds.
        const long peakKiB = run.resourceUsage().ru_maxrss;
        std::printf("%s: peak resident %ld KiB\n", row.name.c_str(), peakKiB);
        // Under an emulator the peak is mostly the emulator's: its growth still tells.
        if (!programsStartThroughAnEmulator()) {
            EXPECT_LT(peakKiB, PEAK_BOUND_KIB) << row.name;
        }
        if (smallKiB == 0)
            smallKiB = peakKiB;
        else
            EXPECT_LT(peakKiB - smallKiB, 2 * 1024) << row.name << ": from " << smallKiB << " KiB";
    }
}

// For bad arguments, bad values and files that cannot be written: one line on standard error,
// nothing on standard output, status 1. The port and count rows keep the number strict, with no
// sign, no space and nothing that overflows.
TEST(Dsvtdump, RefusesBadInputWithOneLine)
{
    const ScratchFolder folder;
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string standardError;
    };
    const std::string usage =
        "dsvtdump: invalid command line usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-A FILE] "
        "[-j] [-v] | -r FILE [-j | -P] [-A FILE], exiting\n";
    const std::string recording =
        folder.write("good.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes());
    // The reason is the system's own text, and Windows words the opening of a folder differently.
    const std::string isAFolder = isWindowsProgram(DSVTDUMP) ? "Permission denied" : "Is a directory";
    // Rows with valid options but a bad file must fail before the listening starts: runProgram
    // waits for the end of the run, and a listener without -c would not end.
    const std::vector<Case> cases = {
        {"an unknown option", {"-x"}, usage},
        {"an option without its value", {"-p"}, usage},
        {"an argument", {"extra"}, usage},
        {"-c given twice", {"-c", "1", "-c", "2"}, usage},
        {"-r given twice", {"-r", "a.dvtool", "-r", "b.dvtool"}, usage},
        {"-j given twice", {"-j", "-j"}, usage},
        {"-w given twice", {"-w", "a.dvtool", "-w", "b.dvtool"}, usage},
        {"port 0", {"-p", "0"}, "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a port too high",
         {"-p", "65536"},
         "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a count of 0", {"-c", "0"}, "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        {"a count too high",
         {"-c", "1000000001"},
         "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        {"a host name", {"-a", "localhost"}, "dsvtdump: \"localhost\" is not an IPv4 address, exiting\n"},
        {"a port with a sign",
         {"-p", "+5"},
         "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a port after a space",
         {"-p", " 5"},
         "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a port before a space",
         {"-p", "5 "},
         "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a count with a sign",
         {"-c", "+1"},
         "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        {"a count far too high",
         {"-c", "99999999999999999999999"},
         "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        // Before it listens, not at the first stream, whose report would be lost.
        {"an empty name to write to",
         {"-w", ""},
         "dsvtdump: unable to write the file \"\": No such file or directory, exiting\n"},
        {"a folder to write to",
         {"-w", folder.path},
         "dsvtdump: unable to write the file \"" + folder.path + "\": " + isAFolder + ", exiting\n"},
        {"parameters while listening", {"-P"}, usage},
        {"parameters and JSON", {"-r", recording, "-P", "-j"}, usage},
        {"the voice and the capture to one file",
         {"-w", folder.path + "/x", "-A", folder.path + "/x"},
         "dsvtdump: -w and -A name the same file, exiting\n"},
        {"the voice over the recording read",
         {"-r", recording, "-A", recording},
         "dsvtdump: -r and -A name the same file, exiting\n"},
        {"an empty name for the voice",
         {"-A", ""},
         "dsvtdump: unable to write the file \"\": No such file or directory, exiting\n"},
        {"a folder for the voice",
         {"-A", folder.path},
         "dsvtdump: unable to write the file \"" + folder.path + "\": " + isAFolder + ", exiting\n"},
        {"the voice in a folder that is not there",
         {"-A", folder.path + "/missing/voice.wav"},
         "dsvtdump: unable to write the file \"" + folder.path +
             "/missing/voice.wav\": No such file or directory, exiting\n"},
        {"a recording's voice to a folder",
         {"-r", recording, "-A", folder.path},
         "dsvtdump: unable to write the file \"" + folder.path + "\": " + isAFolder + ", exiting\n"},
        {"a recording's voice in a folder that is not there",
         {"-r", recording, "-A", folder.path + "/missing/voice.wav"},
         "dsvtdump: unable to write the file \"" + folder.path +
             "/missing/voice.wav\": No such file or directory, exiting\n"},
    };
    for (const Case& row : cases) {
        const RunResult result = runProgram(DSVTDUMP, optionsOf(row.arguments));
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, 1) << row.name;
        EXPECT_EQ(result.standardError, row.standardError) << row.name;
        EXPECT_EQ(result.standardOutput, "") << row.name;
    }
    // Nothing was left of the checks at start.
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"good.dvtool"});

    // Holds the gateway port until the test ends, so neither run below could listen on it.
    const GatewayReceiver gateway;
    ASSERT_TRUE(gateway.isBound()) << gateway.bindError();
    const RunResult taken = runProgram(DSVTDUMP, optionsOf({}));
    expectNoFaultReport(taken);
    EXPECT_EQ(taken.exitStatus, 1);
    EXPECT_EQ(taken.standardError,
              "dsvtdump: cannot listen on 127.0.0.1 port 40000: Address already in use "
              "(a gateway or another listener has it), exiting\n");
    // An empty name given to -r is a file that cannot be read, not a call to
    // listen (with the port held, listening would refuse in other words).
    const RunResult empty = runProgram(DSVTDUMP, optionsOf({"-r", ""}));
    expectNoFaultReport(empty);
    EXPECT_EQ(empty.exitStatus, 1);
    EXPECT_EQ(empty.standardError, "dsvtdump: unable to read the file \"\", exiting\n");
}

// The JSON objects of a run's standard output, one a line; every line must be one.
std::vector<nlohmann::json> jsonLines(const std::string& output)
{
    std::vector<nlohmann::json> objects;
    size_t start = 0;
    // Each pass takes the text from start up to the next line feed, so a last line without one is
    // not parsed; start then falls short of the output's size, which the check after the loop
    // reports.
    for (size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        const std::string line = output.substr(start, end - start);
        objects.push_back(nlohmann::json::parse(line, nullptr, false));
        EXPECT_FALSE(objects.back().is_discarded()) << line;
        start = end + 1;
    }
    EXPECT_EQ(start, output.size()) << "the last line is not whole";
    return objects;
}

// The line that ends a run of listening: what it received and what the kernel dropped.
struct CountLine {
    bool found = false;
    unsigned long received = 0;
    unsigned long dropped = 0;
    std::string rest; // after the drops, up to the end of the line
};

CountLine countLineOf(const std::string& standardError)
{
    CountLine line;
    // The search starts at the first line feed and so passes over the line that announces
    // listening. With no line feed at all it starts at npos and finds nothing.
    const size_t start = standardError.find("dsvtdump: ", standardError.find('\n'));
    if (start == std::string::npos)
        return line;
    int used = 0;
    // %n stores the characters read so far and is not counted in sscanf's result, so 2 means that
    // both numbers were read. used then marks where the fixed words end, and what stands between
    // there and the line feed becomes rest, for instance ", 3 failed reads of the socket".
    line.found = std::sscanf(standardError.c_str() + start,
                             "dsvtdump: %lu datagrams received, %lu dropped by the kernel%n", &line.received,
                             &line.dropped, &used) == 2;
    if (line.found)
        line.rest = standardError.substr(start + used, standardError.find('\n', start) - start - used);
    return line;
}

// Tells skerrin's streams from the flood's by the sender in the header. is_object comes first: a
// stream that was heard without a header has no object there to look into.
bool isRealStream(const nlohmann::json& stream)
{
    return stream["header"].is_object() && stream["header"]["my_call"] == "N0CALL B" &&
        stream["header"]["my_suffix"] == "INFO";
}

// Sends the same message twice, first alone and then in the middle of a flood, and compares the
// two captures. What can be asked depends on what reached the listener: datagrams that were lost
// before the socket or dropped by the kernel end the test early, with fewer checks made.
TEST(Dsvtdump, AStreamSentDuringAFloodArrivesWholeAndOnlyRealStreamsAreWritten)
{
    const ScratchFolder folder;
    const std::string capture = folder.path + "/capture.dvtool";
    ProgramRun dump(DSVTDUMP, optionsOf({"-j", "-w", capture}));
    ASSERT_TRUE(waitUntilListening());
    // The same message once without the flood, to set the flooded one against.
    const RunResult alone = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "THROUGH THE FLOOD"}));
    expectNoFaultReport(alone);
    ASSERT_EQ(alone.exitStatus, 0) << alone.standardError;

    // Junk, cut packets, voice of streams that never began and ever new headers
    // from 40 ports, 30,000 a second for 2 s, and the message in the middle of it.
    DatagramFlood::Settings flooding;
    flooding.count = 60000;
    DatagramFlood flood(flooding);
    // The flood takes about 2 s, so after 0.7 s it is well under way and has more than a second to
    // go when skerrin starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "THROUGH THE FLOOD"}));
    expectNoFaultReport(sent);
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    flood.stop();
    ::kill(dump.processId(), SIGINT);
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);

    std::vector<nlohmann::json> real;
    size_t fakes = 0;
    for (const nlohmann::json& stream : jsonLines(dump.standardOutput())) {
        // ++fakes is above 0 after the increment, so the second condition rests on the capture
        // alone: a fake stream must be reported with capture null.
        if (isRealStream(stream))
            real.push_back(stream);
        else if (++fakes && stream["capture"] != nullptr)
            ADD_FAILURE() << "a stream of the flood was written: " << stream.dump();
    }
    EXPECT_GT(fakes, 1000u);
    const CountLine counts = countLineOf(dump.standardError());
    ASSERT_TRUE(counts.found) << dump.standardError();
    EXPECT_GE(counts.received, 24u);
    // skerrin sends 24 datagrams a message: two header copies, 21 frames and the end frame; it ran
    // twice.
    const size_t sentInAll = flood.sent() + 2 * 24;
    EXPECT_LE(counts.received + counts.dropped, sentInAll);
    if (counts.received + counts.dropped < sentInAll) {
        // Lost on the way to the socket (a backlog of the loopback full), or by a
        // kernel that does not count its drops (as under qemu-user): neither is
        // the listener's to see.
        const size_t lost = sentInAll - size_t(counts.received + counts.dropped);
        std::printf("%zu datagrams were lost before the socket; the stream is not checked\n", lost);
        return;
    }
    if (counts.dropped > 0) {
        // A machine too busy to keep up: then the listener must say what it lost,
        // and the streams it lost datagrams of may be cut.
        std::printf("the kernel dropped %lu datagrams:\n%s", counts.dropped, dump.standardError().c_str());
        // At least one report has to show the loss in kernel_drops; which streams it hit cannot be
        // foretold.
        size_t told = 0;
        for (const nlohmann::json& stream : jsonLines(dump.standardOutput()))
            told += stream["kernel_drops"] != 0 ? 1 : 0;
        EXPECT_GT(told, 0u);
        return;
    }
    ASSERT_EQ(real.size(), 2u) << dump.standardOutput().substr(0, 2000);
    for (const nlohmann::json& stream : real) {
        EXPECT_EQ(stream["frames"], 21) << stream.dump();
        EXPECT_EQ(stream["sequence_errors"], 0) << stream.dump();
        EXPECT_EQ(stream["end_frame"], true) << stream.dump();
        EXPECT_EQ(stream["text"], "THROUGH THE FLOOD   ") << stream.dump();
    }
    EXPECT_EQ(real[0]["capture"], capture);
    // Number 2, although the flood began many streams in between: a stream that is not written
    // takes no file number.
    EXPECT_EQ(real[1]["capture"], folder.path + "/capture-2.dvtool");
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"capture-2.dvtool", "capture.dvtool"}));
    EXPECT_EQ(payloadsOf(contentOf(folder.path + "/capture-2.dvtool")), payloadsOf(contentOf(capture)));
}

// Floods a listening dsvtdump, lets it read the last datagrams, then interrupts
// it: it must end with status 0 and no fault, its resident peak having grown less
// than growthBoundKiB from what it was as it began listening (both peaks given).
void floodAndInterrupt(ProgramRun& dump, const DatagramFlood::Settings& flooding, long growthBoundKiB,
                       long& listeningKiB, long& peakKiB)
{
    // Both readings are high-water marks, so the second one covers the whole flood and not just
    // its end. They must be taken while the process exists, the last one before the interrupt.
    listeningKiB = residentPeakKiB(dump.processId());
    DatagramFlood flood(flooding);
    flood.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the last of them read
    peakKiB = residentPeakKiB(dump.processId());
    ::kill(dump.processId(), SIGINT);
    // A failed ASSERT leaves just this function, which has to return void for it; hence the
    // reference parameters for the results, and ASSERT_NO_FATAL_FAILURE at the calls.
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    EXPECT_GT(listeningKiB, 0);
    EXPECT_LT(peakKiB - listeningKiB, growthBoundKiB) << "from " << listeningKiB << " KiB";
}

// Floods the listener with headers that each open a stream of their own, more than it may hold
// open at once. It has to end streams early at its limit of 4096, say so, and still report each
// one.
TEST(Dsvtdump, MemoryStaysBoundedUnderAFloodOfNewStreamIdentifiers)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    // With its limit the listener's peak grows by about 2 MiB here. Without it,
    // it would hold every stream heard in the last second: tens of thousands,
    // some 27 MiB more.
    constexpr long GROWTH_BOUND_KIB = 8 * 1024;
    ProgramRun dump(DSVTDUMP, optionsOf({"-j"}));
    ASSERT_TRUE(waitUntilListening());
    DatagramFlood::Settings flooding;
    // 100,000 datagrams at 60,000 a second take under 2 s, and a stream that falls silent stays
    // open for a second, so tens of thousands would be open at once without a limit.
    flooding.kinds = DatagramFlood::NEW_HEADER;
    flooding.datagramsPerSecond = 60000;
    flooding.count = 100000;
    long listeningKiB = 0;
    long peakKiB = 0;
    ASSERT_NO_FATAL_FAILURE(floodAndInterrupt(dump, flooding, GROWTH_BOUND_KIB, listeningKiB, peakKiB));
    const CountLine counts = countLineOf(dump.standardError());
    ASSERT_TRUE(counts.found) << dump.standardError();
    // The limit was reached: streams were ended to make room, and said so.
    EXPECT_NE(dump.standardError().find(" streams ended early: 4096 were open\n"), std::string::npos)
        << dump.standardError();
    const std::vector<nlohmann::json> streams = jsonLines(dump.standardOutput());
    size_t early = 0;
    for (const nlohmann::json& stream : streams)
        early += stream["ended_early"] == true ? 1 : 0;
    EXPECT_GT(early, 0u);
    // Each datagram received opened one stream, so there must be as many reports as datagrams:
    // streams ended early are reported too.
    EXPECT_EQ(streams.size(), counts.received);
}

// A datagram of an odd size comes just before a whole stream, which must be reported as if nothing
// had happened, while the odd one is shown and counted as a stray.
TEST(Dsvtdump, GoesOnAfterDatagramsOfEveryLength)
{
    struct Case {
        std::string name;
        Bytes datagram;
    };
    Bytes longHeader = headerPacket();
    longHeader.push_back(0);
    // 65507 is the most that UDP over IPv4 carries: 65535 less 20 bytes of IP header and 8 of UDP
    // header.
    const std::vector<Case> cases = {
        {"an empty datagram", Bytes()},
        {"one byte", Bytes(1, 0x44)},
        {"a header packet a byte too long", longHeader},
        {"the largest datagram", Bytes(65507, 0x44)},
    };
    for (const Case& row : cases) {
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-v"}));
        ASSERT_TRUE(waitUntilListening()) << row.name;
        std::vector<Bytes> datagrams = {row.datagram};
        for (const Arrival& arrival : streamOf({0, 1, 2}, true))
            datagrams.push_back(arrival.packet);
        sendToGateway(datagrams);
        ASSERT_EQ(dump.wait(), 0) << row.name << ": " << dump.standardError();
        expectNoFaultReport(dump, row.name);
        const std::string& output = dump.standardOutput();
        // Compares the length and up to four bytes, which the minimum cuts down for shorter
        // datagrams: none for the empty one, one for the single byte.
        const std::string stray = "not a link packet (" + std::to_string(row.datagram.size()) + " bytes): " +
            hexText(Bytes(row.datagram.begin(),
                          row.datagram.begin() + std::min<size_t>(row.datagram.size(), 4)));
        EXPECT_EQ(output.compare(0, stray.size(), stray), 0) << row.name << ":\n" << output.substr(0, 200);
        // 43 is the end flag 0x40 with the number 3 that follows frames 0 to 2.
        EXPECT_NE(output.find("  frames: 3, sequence 00 to 02, 0 sequence errors, end frame 43"),
                  std::string::npos)
            << row.name;
        EXPECT_NE(output.find("1 datagrams were not link packets\n"), std::string::npos) << row.name;
        const CountLine counts = countLineOf(dump.standardError());
        // The stray, two header copies, three frames and the end frame.
        EXPECT_EQ(counts.received, 7u) << row.name << ": " << dump.standardError();
    }
}

// Has three reads of the listener's socket fail through a preloaded library, and sends a whole
// stream. Not one datagram may be lost for it, and the failed reads are counted at the end, save
// for EAGAIN and EINTR, which are no failures of the socket.
TEST(Dsvtdump, GoesOnAfterReadsOfTheSocketThatFail)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << PRELOAD_CANNOT_REACH_WINE;
    // What recvmsg may give on a UDP socket: nothing after all (a datagram whose
    // checksum failed), a signal, no memory, and the errors of a peer or the network.
    struct Case {
        std::string name;
        int error;
        std::string rest; // of the count line
    };
    const std::vector<Case> cases = {
        {"nothing waiting after all", EAGAIN, ""},
        {"a signal", EINTR, ""},
        {"no memory", ENOMEM, ", 3 failed reads of the socket"},
        {"no buffer space", ENOBUFS, ", 3 failed reads of the socket"},
        {"a refused connection", ECONNREFUSED, ", 3 failed reads of the socket"},
        {"a host out of reach", EHOSTUNREACH, ", 3 failed reads of the socket"},
        {"a network out of reach", ENETUNREACH, ", 3 failed reads of the socket"},
    };
    for (const Case& row : cases) {
        const std::string code = std::to_string(row.error);
        Environment environment = UTF8_LOCALE;
        environment.push_back({"LD_PRELOAD", FAILING_READS_LIBRARY});
        // The same errno three times, separated by commas; this is the 3 in the expected count
        // line.
        environment.push_back({"FAILING_READS", code + "," + code + "," + code});
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // The sanitizer's runtime need not be the first library: the preloaded one calls none of it.
        environment.push_back(
            {"ASAN_OPTIONS",
             std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0"});
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-j"}, environment));
        ASSERT_TRUE(waitUntilListening()) << row.name;
        std::vector<Bytes> datagrams;
        // Numbers 0 to 20, with the two header copies and the end frame: 24 datagrams.
        for (const Arrival& arrival : streamOf(numbersFrom(0, 20), true))
            datagrams.push_back(arrival.packet);
        sendToGateway(datagrams);
        ASSERT_EQ(dump.wait(), 0) << row.name << ": " << dump.standardError();
        expectNoFaultReport(dump, row.name);
        const std::vector<nlohmann::json> streams = jsonLines(dump.standardOutput());
        ASSERT_EQ(streams.size(), 1u) << row.name;
        EXPECT_EQ(streams[0]["frames"], 21) << row.name;
        EXPECT_EQ(streams[0]["text"], "HELLO               ") << row.name;
        const CountLine counts = countLineOf(dump.standardError());
        EXPECT_EQ(counts.received, 24u) << row.name << ": " << dump.standardError();
        EXPECT_EQ(counts.rest, row.rest) << row.name;
    }
}

// The first stream fits on the small disk, the second does not. The program must stop with the
// system's reason, name the second file, and leave the first capture and its report as they were.
TEST(Dsvtdump, FailsWhenTheDiskFillsAndLeavesTheRecordingsBeforeWhole)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_SEES_NO_SMALL_DISK;
    const SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string capture = disk.path() + "/capture.dvtool";
    ProgramRun dump(DSVTDUMP, optionsOf({"-w", capture}));
    ASSERT_TRUE(waitUntilListening());
    const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "KEPT WHOLE"}));
    expectNoFaultReport(sent);
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    // A stream longer than the disk holds (4,000 frames of 29 bytes), sent at once.
    std::vector<Bytes> datagrams;
    // 4000 frames all numbered 0: their number does not matter here, just their bytes, 4000 * 29 =
    // 116,000 in the capture.
    for (const Arrival& arrival : streamOf(std::vector<uint8_t>(4000, 0), true))
        datagrams.push_back(arrival.packet);
    // In turns of 100, which the smallest receive queue holds, the first once the
    // message has been read and written.
    sendToGateway(datagrams, 100);
    EXPECT_EQ(dump.wait(), 1);
    expectNoFaultReport(dump);
    const std::string& errors = dump.standardError();
    const std::string failure = "dsvtdump: unable to write the file \"" + disk.path() +
        "/capture-2.dvtool\": No space left on device, exiting\n";
    ASSERT_GE(errors.size(), failure.size());
    EXPECT_EQ(errors.substr(errors.size() - failure.size()), failure) << errors;
    EXPECT_NE(dump.standardOutput().find("  written to " + capture + "\n"), std::string::npos)
        << dump.standardOutput();

    // Read back with the program itself: 22 records are the header and 21 frames, so the count in
    // the head was written when the first stream ended, before the disk filled.
    const RunResult read = runProgram(DSVTDUMP, optionsOf({"-r", capture}));
    expectNoFaultReport(read);
    EXPECT_EQ(read.exitStatus, 0) << read.standardError;
    EXPECT_NE(read.standardOutput.find("  text: \"KEPT WHOLE          \"\n"), std::string::npos)
        << read.standardOutput;
    EXPECT_NE(read.standardOutput.find("  records: 22 in the head, 22 found, read to the end of the file\n"),
              std::string::npos)
        << read.standardOutput;
}

// The packets of a stream of its own identifier: two header copies, frames
// numbered from 0, and the end frame when ended.
std::vector<Bytes> packetsOf(uint16_t id, size_t frames, bool ended)
{
    std::vector<Bytes> packets = {headerPacket(id), headerPacket(id)};
    for (size_t n = 0; n < frames; ++n)
        packets.push_back(framePacket(uint8_t(n % 21), nullptr, id));
    // The end frame takes the number after the last frame, with the end flag: after 3 frames it is
    // 0x40 | 3 = 0x43. A stream thus has 2 + frames packets, and one more when ended.
    if (ended)
        packets.push_back(framePacket(uint8_t(0x40 | (frames % 21)), nullptr, id));
    return packets;
}

// Puts whole lists one after the other, so a stream without an end frame is still open when the
// next one comes.
std::vector<Bytes> joined(const std::vector<std::vector<Bytes>>& streams)
{
    std::vector<Bytes> all;
    for (const std::vector<Bytes>& stream : streams)
        all.insert(all.end(), stream.begin(), stream.end());
    return all;
}

// The line of dsvtdump -r on a capture that is whole: its head counts every record.
std::string wholeCaptureLine(size_t records)
{
    // records counts the header, so a stream of 5 frames makes 6.
    return "  records: " + std::to_string(records) + " in the head, " + std::to_string(records) +
        " found, read to the end of the file\n";
}

std::string inspectionOf(const std::string& path)
{
    const RunResult read = runProgram(DSVTDUMP, optionsOf({"-r", path}));
    expectNoFaultReport(read, path);
    return read.standardOutput + read.standardError;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Runs each mode against each kind of output that fails, through sh, which sets up the output. The
// failure must be the last line and appear once, with status 1. A listener has more to do: it
// first says what it received.
TEST(Dsvtdump, OutputThatCannotBeWrittenIsAFailureInEveryMode)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_DECIDES_FAILED_OUTPUT;
    const ScratchFolder folder;
    const std::string recording =
        folder.write("good.dvtool", RecordingBuilder(4).header().frames(0, 2).bytes());
    const std::vector<FailingOutputCase>& outputs = failingOutputs();
    struct Mode {
        const char* name;
        std::vector<std::string> arguments;
        bool listens;
    };
    const std::vector<Mode> modes = {
        {"-r", {"-r", recording}, false},          {"-r -j", {"-r", recording, "-j"}, false},
        {"listening", {"-c", "1"}, true},          {"listening -j", {"-c", "1", "-j"}, true},
        {"listening -v", {"-c", "1", "-v"}, true},
    };
    for (const Mode& mode : modes) {
        for (const FailingOutputCase& output : outputs) {
            const std::string name = std::string(mode.name) + " to " + output.name;
            ProgramRun run("/bin/sh", shellRunOf(DSVTDUMP, mode.arguments, output.output));
            if (mode.listens) {
                ASSERT_TRUE(waitUntilListening()) << name;
                // A stray for -v, then a stream: it stops at the first write; were
                // the failure lost, it would end after the one stream (-c 1).
                sendToGateway(joined({{textBytes("stray")}, packetsOf(0x1111, 3, true)}));
            }
            run.wait();
            expectNoFaultReport(run, name);
            // Not const: shellExitStatus takes the line with the status out of it, so that the
            // rest can be compared as a whole.
            std::string errors = run.standardError();
            EXPECT_EQ(shellExitStatus(errors), 1) << name << ": " << errors;
            const std::string failure =
                "dsvtdump: unable to write to standard output: " + output.reason + ", exiting\n";
            ASSERT_GE(errors.size(), failure.size()) << name << ": " << errors;
            EXPECT_EQ(errors.substr(errors.size() - failure.size()), failure) << name << ": " << errors;
            if (mode.listens) {
                // What it received is said before the failure, and the failure once
                // (with -v it may fail at the stray, before the rest is read).
                const CountLine counts = countLineOf(errors);
                EXPECT_TRUE(counts.found) << name << ": " << errors;
                EXPECT_GE(counts.received, 1u) << name;
                const std::string summary = "dsvtdump: " + std::to_string(counts.received) +
                    " datagrams received, 0 dropped by the kernel\n";
                // The number received is not fixed, since with -v the program may stop at the
                // stray; it is taken from the line itself, and the rest of the text must match
                // exactly.
                EXPECT_EQ(errors, "dsvtdump: listening on 127.0.0.1 port 40000\n" + summary + failure)
                    << name;
            } else {
                EXPECT_EQ(errors, failure) << name;
            }
        }
    }
}

// The second stream ends first, and its report fails to be written while the first is still open.
// Both captures must nevertheless be complete files with the right count, the open one as far as
// it was received.
TEST(Dsvtdump, AListenerWhoseOutputFailsEndsItsCapturesFirst)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_DECIDES_FAILED_OUTPUT;
    const ScratchFolder folder;
    const std::string capture = folder.path + "/capture.dvtool";
    // With -c 2, were the failure lost, it would end once the open one fell silent.
    ProgramRun run("/bin/sh", shellRunOf(DSVTDUMP, {"-c", "2", "-w", capture}, FailingOutput::FULL_DEVICE));
    ASSERT_TRUE(waitUntilListening());
    // One stream still open when the report of the other fails to be written.
    sendToGateway(joined({packetsOf(0x1111, 5, false), packetsOf(0x2222, 3, true)}));
    run.wait();
    expectNoFaultReport(run);
    std::string errors = run.standardError();
    EXPECT_EQ(shellExitStatus(errors), 1) << errors;
    EXPECT_TRUE(contains(errors,
                         "dsvtdump: unable to write to standard output: No space left on device, "
                         "exiting\n"))
        << errors;
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"capture-2.dvtool", "capture.dvtool"}));
    EXPECT_TRUE(contains(inspectionOf(capture), "stream 1111 from " + capture + "\n" + "  header:"))
        << inspectionOf(capture);
    // 6 is the header and 5 frames; the second capture has 4, the header and 3 frames.
    EXPECT_TRUE(contains(inspectionOf(capture), wholeCaptureLine(6))) << inspectionOf(capture);
    EXPECT_TRUE(contains(inspectionOf(folder.path + "/capture-2.dvtool"), wholeCaptureLine(4)))
        << inspectionOf(folder.path + "/capture-2.dvtool");
}

// Tries three signals and a closed pipe as the end of listening. In each case one stream is still
// open and another has its end frame, and both captures must have their count in the head.
TEST(Dsvtdump, EveryCaptureBegunIsEndedWholeWhateverEndsListening)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "Wine turns no POSIX signal into one of a Windows program, and sh's pipes and limits "
                        "do not reach it";
    struct Case {
        std::string name;
        int signal; // sent once the datagrams are sent; 0 for none
        FailingOutput output;
        int exitStatus;
        std::string lastError; // the last line on standard error
    };
    // 11 datagrams: 2 headers and 5 frames of the open stream, then 2 headers, 1 frame and the end
    // frame of the other.
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, FailingOutput::NONE, 0,
         "dsvtdump: 11 datagrams received, 0 dropped by the kernel\n"},
        {"SIGTERM", SIGTERM, FailingOutput::NONE, 0,
         "dsvtdump: 11 datagrams received, 0 dropped by the kernel\n"},
        {"SIGHUP", SIGHUP, FailingOutput::NONE, 0,
         "dsvtdump: 11 datagrams received, 0 dropped by the kernel\n"},
        // SIGPIPE, were it not ignored, would end it at the report of the first.
        {"a closed pipe", 0, FailingOutput::CLOSED_PIPE, 1,
         "dsvtdump: unable to write to standard output: Broken pipe, exiting\n"},
    };
    for (const Case& row : cases) {
        const ScratchFolder folder;
        const std::string capture = folder.path + "/x.dvtool";
        // A signal goes to the program itself; the pipe is made by sh.
        std::unique_ptr<ProgramRun> run;
        if (row.signal != 0)
            run.reset(new ProgramRun(DSVTDUMP, optionsOf({"-w", capture})));
        else
            run.reset(new ProgramRun("/bin/sh", shellRunOf(DSVTDUMP, {"-w", capture}, row.output)));
        ASSERT_TRUE(waitUntilListening()) << row.name;
        // The first is still open at the end; the second ends with its end frame.
        // They wait in the listener's socket when it has not read them yet.
        sendToGateway(joined({packetsOf(0x1111, 5, false), packetsOf(0x2222, 1, true)}));
        if (row.signal != 0)
            ::kill(run->processId(), row.signal);
        // With sh in between this is the shell's status; the program's own is then read from what
        // sh wrote.
        const int status = run->wait();
        expectNoFaultReport(*run, row.name);
        std::string errors = run->standardError();
        if (row.signal == 0)
            EXPECT_EQ(shellExitStatus(errors), row.exitStatus) << row.name << ": " << errors;
        else
            EXPECT_EQ(status, row.exitStatus) << row.name << ": " << errors;
        ASSERT_GE(errors.size(), row.lastError.size()) << row.name << ": " << errors;
        EXPECT_EQ(errors.substr(errors.size() - row.lastError.size()), row.lastError) << row.name << ":\n"
                                                                                      << errors;
        EXPECT_TRUE(contains(errors, "dsvtdump: 11 datagrams received, 0 dropped by the kernel\n"))
            << row.name << ": " << errors;
        EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"x-2.dvtool", "x.dvtool"})) << row.name;
        EXPECT_TRUE(contains(inspectionOf(capture), wholeCaptureLine(6))) << row.name << ":\n"
                                                                          << inspectionOf(capture);
        EXPECT_TRUE(contains(inspectionOf(folder.path + "/x-2.dvtool"), wholeCaptureLine(2))) << row.name;
        // With a closed pipe no report can get out, so just the files tell.
        if (row.exitStatus == 0) {
            EXPECT_TRUE(contains(run->standardOutput(), "  written to " + capture + "\n")) << row.name;
        }
    }
}

// An ignored signal stays ignored across exec, and the program must not put its own handler in
// place of that. Were it to catch SIGHUP, it would end before the stream comes, and the report
// would be missing.
TEST(Dsvtdump, KeepsAStopSignalIgnoredAtItsStartIgnored)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "Wine turns no POSIX signal into one of a Windows program";
    // As nohup starts it: the hang-up is the kernel's to drop, and it listens on
    // until its count of streams has ended.
    ProgramOptions options = optionsOf({"-c", "1"});
    options.ignoredSignals = {SIGHUP};
    ProgramRun dump(DSVTDUMP, options);
    ASSERT_TRUE(waitUntilListening());
    ASSERT_EQ(::kill(dump.processId(), SIGHUP), 0);
    // Time for a hang-up that it caught to end it before the stream comes; one
    // that ended it later would hide the fault, never fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sendToGateway(packetsOf(0x1111, 3, true));
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    EXPECT_TRUE(contains(dump.standardOutput(), "stream 1111 from 127.0.0.1:")) << dump.standardOutput();
}

// A write beyond the file size limit raises SIGXFSZ, which ends a process by default; where the
// signal is ignored or caught, the write fails with EFBIG. The program must live on and report the
// error like that of a full disk.
TEST(Dsvtdump, AFileSizeLimitIsAFailedWriteThatIsSaid)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "Wine does not pass a file size limit on to a Windows program";
    const ScratchFolder folder;
    const std::string capture = folder.path + "/x.dvtool";
    // The limit is the program's alone: its messages go through a pipe to cat,
    // which writes them to the runner's file.
    ProgramOptions options;
    options.hostTool = true;
    // The limit is 0, which still lets an empty file be made, so the check at the start passes and
    // the first bytes written fail. The parentheses keep the limit to a subshell, and echo gives
    // the program's status, which the pipe to cat would hide.
    options.arguments = {"-c",
                         "{ (ulimit -f 0; exec " + shellCommandOf(DSVTDUMP) + " -w " +
                             quotedForShell(capture) + ") 2>&1; echo \"exit status $?\"; } | cat"};
    ProgramRun run("/bin/sh", options);
    ASSERT_TRUE(waitUntilListening());
    // 2 headers, 3 frames and the end frame: the 6 datagrams of the message below.
    sendToGateway(packetsOf(0x1111, 3, true));
    run.wait();
    expectNoFaultReport(run);
    std::string said = run.standardOutput();
    EXPECT_EQ(shellExitStatus(said), 1) << said;
    EXPECT_TRUE(contains(said,
                         "dsvtdump: 6 datagrams received, 0 dropped by the kernel\n"
                         "dsvtdump: unable to write the file \"" +
                             capture + "\": File too large, exiting\n"))
        << said;
}

// File numbers follow the order in which streams began, reports the order in which they ended, and
// after the run there must be one file for each report. A stream that goes unreported because the
// count was reached must leave no file.
TEST(Dsvtdump, EveryCaptureFileBelongsToAReportAndIsNumberedAsItsStreamBegan)
{
    struct Case {
        std::string name;
        std::vector<std::string> arguments; // besides -w and -j
        std::vector<Bytes> datagrams;
        bool interrupt;
        std::vector<std::string> captures; // the reports' files, in the order shown
    };
    // First row: the second stream ends and fills the count of 1, so the first, still open, goes
    // unreported and no x.dvtool is left; the other keeps its name x-2.dvtool. Second row: three
    // streams end together, but one report is due. Third row: the interrupt ends the first stream
    // after the second, so x-2.dvtool comes first.
    const std::vector<Case> cases = {
        {"a stream still open when the count is reached",
         {"-c", "1"},
         joined({packetsOf(0x1111, 5, false), packetsOf(0x2222, 3, true)}),
         false,
         {"x-2.dvtool"}},
        {"three streams ending in the round the count is reached",
         {"-c", "1"},
         joined({packetsOf(0x1111, 2, true), packetsOf(0x2222, 2, true), packetsOf(0x3333, 2, true)}),
         false,
         {"x.dvtool"}},
        {"a stream that began first and ended last",
         {},
         joined({packetsOf(0x1111, 5, false), packetsOf(0x2222, 3, true)}),
         true,
         {"x-2.dvtool", "x.dvtool"}},
    };
    for (const Case& row : cases) {
        const ScratchFolder folder;
        std::vector<std::string> arguments = {"-j", "-w", folder.path + "/x.dvtool"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        ProgramRun dump(DSVTDUMP, optionsOf(arguments));
        ASSERT_TRUE(waitUntilListening()) << row.name;
        sendToGateway(row.datagrams);
        if (row.interrupt)
            ::kill(dump.processId(), SIGINT);
        ASSERT_EQ(dump.wait(), 0) << row.name << ": " << dump.standardError();
        expectNoFaultReport(dump, row.name);
        std::vector<std::string> reported;
        for (const nlohmann::json& stream : jsonLines(dump.standardOutput())) {
            const std::string file = stream["capture"].get<std::string>();
            reported.push_back(file.substr(file.rfind('/') + 1));
            // One record for the header and one for each frame that the report counts.
            EXPECT_TRUE(contains(inspectionOf(file), wholeCaptureLine(1 + stream["frames"].get<size_t>())))
                << row.name << ": " << file;
        }
        EXPECT_EQ(reported, row.captures) << row.name;
        // The folder's listing is in the order of the names, the reports in the order of the ends.
        std::vector<std::string> sorted = row.captures;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(filesIn(folder.path), sorted) << row.name << ": a file that no report names";
    }
}

// Sends strays of the greatest size to -v, which has to keep them until they are shown. The growth
// in memory must stay far below the some 375 MiB sent (6000 of 64 KiB); strays over the share are
// not shown, and their number is said.
TEST(Dsvtdump, VerboseHoldsABoundedShareOfAFloodOfTheLargestDatagrams)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_MEMORY_IS_WINES_OWN;
    // At most 1 MiB of strays a poll, and their text one at a time. Were every
    // stray of a poll held, as many as 4,096 of 64 KiB would be: 256 MiB.
    constexpr long GROWTH_BOUND_KIB = 8 * 1024;
    // sh becomes the program (exec), whose hex of 64 KiB datagrams goes nowhere.
    ProgramOptions options;
    options.hostTool = true;
    // Because of exec the process started is the listener itself, so its memory is measured and
    // the interrupt reaches it.
    options.arguments = {"-c", "exec " + shellCommandOf(DSVTDUMP) + " -v >/dev/null"};
    ProgramRun dump("/bin/sh", options);
    ASSERT_TRUE(waitUntilListening());
    DatagramFlood::Settings flooding;
    flooding.kinds = DatagramFlood::LARGE_JUNK;
    flooding.datagramsPerSecond = 0;
    flooding.count = 6000;
    long listeningKiB = 0;
    long peakKiB = 0;
    ASSERT_NO_FATAL_FAILURE(floodAndInterrupt(dump, flooding, GROWTH_BOUND_KIB, listeningKiB, peakKiB));
    const CountLine counts = countLineOf(dump.standardError());
    ASSERT_TRUE(counts.found) << dump.standardError();
    EXPECT_GT(counts.received, 0u);
    unsigned long notShown = 0;
    // Looks for a further line after the count line. Without one no stray was left out, and
    // notShown stays 0.
    const size_t said = dump.standardError().find("dsvtdump: ", dump.standardError().find(" dropped by"));
    if (said != std::string::npos) {
        EXPECT_EQ(std::sscanf(dump.standardError().c_str() + said,
                              "dsvtdump: %lu datagrams that were not link packets were not shown", &notShown),
                  1)
            << dump.standardError();
    }
    std::printf(
        "%lu datagrams received, %lu dropped by the kernel, %lu not shown; peak %ld KiB from %ld KiB\n",
        counts.received, counts.dropped, notShown, peakKiB, listeningKiB);
    EXPECT_LE(notShown, counts.received);
}

// The file read back as a WAV file of 8 kHz 16-bit mono samples, its samples;
// a failure of the test where it is not one.
std::vector<int16_t> wavSamplesOf(const std::string& path)
{
    const std::string content = readFile(path);
    WavContents contents;
    std::string reason;
    EXPECT_TRUE(readWav(std::vector<uint8_t>(content.begin(), content.end()), contents, reason))
        << path << ": " << reason;
    EXPECT_EQ(contents.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << path;
    EXPECT_EQ(contents.sampleRate, 8000) << path;
    EXPECT_EQ(contents.channels, 1) << path;
    return contents.samples;
}

// A frame is 20 ms of voice, 160 samples at 8000 a second. A number skipped in the recording
// leaves its slot in the file as silence, so that the length of the sound stays true to the time
// on the air.
TEST(Dsvtdump, WritesARecordingsVoiceAsAWavFileWithALostFramesSlotAsSilence)
{
    const ScratchFolder folder;
    struct Case {
        std::string name;
        Bytes recording;
        size_t frames;
        size_t missing;
        std::string voiceLine; // in the text report, empty for none
        std::string fileLine;
    };
    RecordingBuilder gaps(6);
    gaps.header();
    // Numbers 3 and 4 are left out: 5 frames are decoded and 2 are missing, which makes 7 * 160 =
    // 1120 samples.
    for (const uint8_t number : {0, 1, 2, 5, 6})
        gaps.data(number);
    const std::string wav = folder.path + "/voice.wav";
    const std::vector<Case> cases = {
        {"a superframe", RecordingBuilder(22).header().frames(0, 21).bytes(), 21, 0,
         "  voice: 21 frames decoded, 0 bit errors corrected, 0 frames not correctable\n",
         "  voice written to " + wav + "\n"},
        {"two frames lost", gaps.bytes(), 5, 2,
         "  voice: 5 frames decoded, 0 bit errors corrected, 0 frames not correctable\n",
         "  voice written to " + wav + ", with 2 missing frames as silence\n"},
        {"a header alone", RecordingBuilder(1).header().bytes(), 0, 0, "",
         "  voice written to " + wav + "\n"},
    };
    for (const Case& row : cases) {
        const std::string recording = folder.write("in.dvtool", row.recording);
        const RunResult text = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-A", wav}));
        expectNoFaultReport(text, row.name);
        EXPECT_EQ(text.exitStatus, 0) << row.name << ": " << text.standardError;
        // With no expected line the search is for the start of a voice line, and it must not be
        // found.
        EXPECT_EQ(contains(text.standardOutput, row.voiceLine.empty() ? "  voice: " : row.voiceLine),
                  !row.voiceLine.empty())
            << row.name << ":\n"
            << text.standardOutput;
        EXPECT_TRUE(contains(text.standardOutput, "file\n" + row.fileLine) ||
                    contains(text.standardOutput, "first file\n" + row.fileLine))
            << row.name << ":\n"
            << text.standardOutput;
        const size_t last = text.standardOutput.rfind(row.fileLine);
        EXPECT_EQ(last + row.fileLine.size(), text.standardOutput.size()) << row.name << ": the last line";
        EXPECT_EQ(wavSamplesOf(wav).size(), (row.frames + row.missing) * 160) << row.name;

        // Removed so that the samples read after the JSON run are its own and not those of the run
        // before.
        std::filesystem::remove(wav);
        const RunResult json = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-A", wav, "-j"}));
        expectNoFaultReport(json, row.name);
        EXPECT_EQ(json.exitStatus, 0) << row.name << ": " << json.standardError;
        const nlohmann::json object = nlohmann::json::parse(json.standardOutput, nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << row.name << ": " << json.standardOutput;
        EXPECT_EQ(object["voice_file"], wav) << row.name;
        EXPECT_EQ(object["voice_frames"], row.frames) << row.name;
        EXPECT_EQ(object["missing_frames"], row.missing) << row.name;
        EXPECT_EQ(object["corrected_bits"], 0) << row.name;
        EXPECT_EQ(object["uncorrectable_frames"], 0) << row.name;
        EXPECT_EQ(wavSamplesOf(wav).size(), (row.frames + row.missing) * 160) << row.name;
    }
    // What is not a recording leaves no voice file.
    std::filesystem::remove(wav);
    const std::string text = folder.write("text.dvtool", std::string("not a recording"));
    const RunResult refused = runProgram(DSVTDUMP, optionsOf({"-r", text, "-A", wav}));
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.standardError, "dsvtdump: \"" + text + "\" is not a DVTOOL recording, exiting\n");
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"in.dvtool", "text.dvtool"}));
}

// Whether an end record counts as voice depends on its payload. It is a frame of the recording in
// both rows, hence 22 frames, but the end pattern is not decoded.
TEST(Dsvtdump, ARecordingsEndPatternIsNoVoiceButAnEndFrameOfVoiceIs)
{
    // A superframe of silence and an end record: with the end pattern it
    // adds no decoded frame, no corrected bit, no sound and no parameter line;
    // with voice (here silence with one bit flipped) it is decoded.
    const ScratchFolder folder;
    Bytes endPattern(END_PATTERN.begin(), END_PATTERN.end());
    // Voice with one wrong bit, which the decoder has to correct: this is the 1 in the second row.
    // The flag and number of the end record are the same in both rows.
    Bytes voice = payloadOf(21);
    voice[0] ^= 0x01;
    struct Case {
        std::string name;
        Bytes endPayload;
        size_t decoded;
        size_t corrected;
    };
    const std::vector<Case> cases = {
        {"the end pattern", endPattern, 21, 0},
        {"voice in the end frame", voice, 22, 1},
    };
    const std::string wav = folder.path + "/voice.wav";
    for (const Case& row : cases) {
        const std::string recording = folder.write("in.dvtool",
                                                   RecordingBuilder(23)
                                                       .header()
                                                       .frames(0, 21)
                                                       .data(END_OF_STREAM_FLAG | 21, row.endPayload)
                                                       .bytes());
        std::filesystem::remove(wav);
        const RunResult text = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-A", wav}));
        expectNoFaultReport(text, row.name);
        EXPECT_EQ(text.exitStatus, 0) << row.name << ": " << text.standardError;
        const std::string line = "  voice: " + std::to_string(row.decoded) + " frames decoded, " +
            std::to_string(row.corrected) + (row.corrected == 1 ? " bit error" : " bit errors") +
            " corrected, 0 frames not correctable\n";
        EXPECT_TRUE(contains(text.standardOutput, line)) << row.name << ":\n" << text.standardOutput;
        EXPECT_TRUE(contains(text.standardOutput, "  frames: 22,")) << row.name << ":\n"
                                                                    << text.standardOutput;
        // 21 * 160 = 3360 samples with the end pattern, 22 * 160 = 3520 with voice.
        EXPECT_EQ(wavSamplesOf(wav).size(), row.decoded * 160) << row.name;

        const RunResult parameters = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-P"}));
        expectNoFaultReport(parameters, row.name);
        EXPECT_EQ(parameters.exitStatus, 0) << row.name << ": " << parameters.standardError;
        // -P prints one line for each decoded frame, so counting line feeds counts the frames.
        EXPECT_EQ(
            size_t(std::count(parameters.standardOutput.begin(), parameters.standardOutput.end(), '\n')),
            row.decoded)
            << row.name;
    }
}

// Checks the output of -P line by line: the fields and their order, frame numbers that run on from
// 0 across superframes, and lists as long as the number of harmonics.
TEST(Dsvtdump, PrintsEachVoiceFramesParametersAsAJsonLineAndNothingElse)
{
    const ScratchFolder folder;
    RecordingBuilder builder(42);
    builder.header();
    // 41 frames are one superframe and 20 more, so the sequence number starts again at frame 21
    // while the reported frame number goes on.
    for (unsigned n = 0; n < 41; ++n)
        builder.data(uint8_t(n % 21));
    const std::string recording = folder.write("in.dvtool", builder.bytes());
    const RunResult run = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-P"}));
    expectNoFaultReport(run);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    const std::vector<nlohmann::json> lines = jsonLines(run.standardOutput);
    ASSERT_EQ(lines.size(), 41u) << run.standardOutput;
    const std::vector<std::string> fields = {"frame",      "f0",   "harmonics", "voiced",
                                             "amplitudes", "gain", "errors",    "kind"};
    const std::vector<std::string> kinds = {"speech", "repeat", "mute", "erasure", "tone"};
    size_t start = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const size_t end = run.standardOutput.find('\n', start);
        // Parsed again as ordered_json, which keeps the keys as they were written; the plain json
        // type sorts them by name, so their order could not be checked with it.
        const nlohmann::ordered_json line =
            nlohmann::ordered_json::parse(run.standardOutput.substr(start, end - start));
        start = end + 1;
        std::vector<std::string> order;
        for (const auto& field : line.items())
            order.push_back(field.key());
        EXPECT_EQ(order, fields) << n;
        EXPECT_EQ(line["frame"], n);
        ASSERT_TRUE(line["harmonics"].is_number_integer()) << n;
        EXPECT_EQ(line["voiced"].size(), line["harmonics"].get<size_t>()) << n;
        EXPECT_EQ(line["amplitudes"].size(), line["harmonics"].get<size_t>()) << n;
        EXPECT_EQ(line["errors"], 0) << n << ": the silence frame is clean";
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), line["kind"].get<std::string>()), kinds.end()) << n;
    }
    // With -A, the file is written as well.
    const RunResult both =
        runProgram(DSVTDUMP, optionsOf({"-r", recording, "-P", "-A", folder.path + "/v.wav"}));
    EXPECT_EQ(both.exitStatus, 0) << both.standardError;
    EXPECT_EQ(both.standardOutput, run.standardOutput);
    EXPECT_EQ(wavSamplesOf(folder.path + "/v.wav").size(), 41u * 160);
}

// Three streams: one of a header alone, one with lost frames and one from skerrin. The voice files
// are numbered by the streams' beginnings, and a stream without frames gets one as well, unlike a
// capture; so there are three voice files but two captures.
TEST(Dsvtdump, WritesEachStreamsVoiceNumberedAsTheStreamsBeganAndNamesItInTheReport)
{
    const ScratchFolder folder;
    const std::string voice = folder.path + "/voice.wav";
    ProgramRun dump(DSVTDUMP, optionsOf({"-c", "3", "-j", "-A", voice, "-w", folder.path + "/x.dvtool"}));
    ASSERT_TRUE(waitUntilListening());
    // A header alone, which ends after a second: a file of no samples.
    sendToGateway({headerPacket(0x3333)});
    // One still open as the next ends; frames 0 to 4 but 2 and 3.
    std::vector<Bytes> lossy = packetsOf(0x2222, 5, false);
    // Items 0 and 1 are the header copies, so items 4 and 5 are frames 2 and 3. Frames 0, 1 and 4
    // remain: 3 decoded and 2 missing, (3 + 2) * 160 = 800 samples.
    lossy.erase(lossy.begin() + 4, lossy.begin() + 6);
    sendToGateway(lossy);
    const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "VOICE"}));
    expectNoFaultReport(sent);
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    const std::vector<nlohmann::json> streams = jsonLines(dump.standardOutput());
    ASSERT_EQ(streams.size(), 3u) << dump.standardOutput();
    struct Expected {
        std::string file;
        size_t frames;
        size_t missing;
    };
    // By the order they began, whatever the order they ended in; skerrin's
    // identifier is its own.
    const std::map<std::string, Expected> expected = {{"3333", {voice, 0, 0}},
                                                      {"2222", {folder.path + "/voice-2.wav", 3, 2}},
                                                      {"", {folder.path + "/voice-3.wav", 21, 0}}};
    for (const nlohmann::json& stream : streams) {
        const std::string id = stream["stream_id"];
        // skerrin's identifier cannot be known beforehand, so an identifier that is not in the map
        // is looked up as skerrin's entry.
        const Expected& one = expected.at(expected.count(id) ? id : "");
        EXPECT_EQ(stream["voice_file"], one.file) << id;
        EXPECT_EQ(stream["voice_frames"], one.frames) << id;
        EXPECT_EQ(stream["frames"], one.frames) << id;
        EXPECT_EQ(stream["missing_frames"], one.missing) << id;
        EXPECT_EQ(wavSamplesOf(one.file).size(), (one.frames + one.missing) * 160) << id;
        if (one.frames == 21) {
            EXPECT_EQ(stream["corrected_bits"], 0) << "skerrin sends the silence frame, which is clean";
            EXPECT_EQ(stream["uncorrectable_frames"], 0);
        }
    }
    EXPECT_EQ(
        filesIn(folder.path),
        (std::vector<std::string>{"voice-2.wav", "voice-3.wav", "voice.wav", "x-2.dvtool", "x.dvtool"}));
}

// The header of a WAV file counts its samples and is written again as they come, which a device or
// a pipe does not allow. The program must find this out at its start, for the file of the second
// stream too, and leave the folder as it was.
TEST(Dsvtdump, FindsAtItsStartThatAVoiceFileCannotBeWrittenAndLeavesNothingBehind)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "the names, devices and pipes of this test are Linux's";
    const ScratchFolder folder;
    const std::string recording =
        folder.write("in.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes());
    const std::string pipe = folder.path + "/pipe.wav";
    // Opening a pipe for writing blocks until it has a reader, and this one gets none: a program
    // that simply opened it so would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe where the second stream's voice would go.
    ASSERT_EQ(::mkfifo((folder.path + "/second-2.wav").c_str(), 0600), 0);
    // 251 letters and the 4 characters of .wav: 255 in all, and 257 with -2 for the second stream.
    const std::string longest = std::string(255 - 4, 'x') + ".wav"; // the longest name a folder holds
    const std::string notRegular =
        "\": it is not a regular file, whose header can count its samples as they come";
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string reason; // of the file named
    };
    const std::vector<Case> cases = {
        {"a full device", {"-A", "/dev/full"}, "\"/dev/full" + notRegular},
        {"the null device", {"-A", "/dev/null"}, "\"/dev/null" + notRegular},
        {"a recording's voice to the null device",
         {"-r", recording, "-A", "/dev/null"},
         "\"/dev/null" + notRegular},
        {"a named pipe", {"-A", pipe}, "\"" + pipe + notRegular},
        {"a recording's voice to a named pipe", {"-r", recording, "-A", pipe}, "\"" + pipe + notRegular},
        {"a named pipe for the second stream",
         {"-A", folder.path + "/second.wav"},
         "\"" + folder.path + "/second-2.wav" + notRegular},
        {"a name whose second file's is too long",
         {"-A", folder.path + "/" + longest},
         "\"" + folder.path + "/" + std::string(255 - 4, 'x') + "-2.wav\": File name too long"},
    };
    // Taken after the pipes and the recording were made, so a later listing shows both a file left
    // over and one of these removed.
    const std::vector<std::string> before = filesIn(folder.path);
    for (const Case& row : cases) {
        ProgramRun dump(DSVTDUMP, optionsOf(row.arguments));
        EXPECT_EQ(dump.wait(), 1) << row.name;
        expectNoFaultReport(dump, row.name);
        EXPECT_EQ(dump.standardError(), "dsvtdump: unable to write the file " + row.reason + ", exiting\n")
            << row.name;
        EXPECT_EQ(dump.standardOutput(), "") << row.name;
        EXPECT_EQ(filesIn(folder.path), before) << row.name << ": junk left behind";
    }
    // A recording's voice has one file: only its own name is checked.
    const std::string only = folder.path + "/" + longest;
    // The same name that fails while listening is accepted here, and the 2 frames give 320
    // samples.
    const RunResult read = runProgram(DSVTDUMP, optionsOf({"-r", recording, "-A", only}));
    expectNoFaultReport(read);
    EXPECT_EQ(read.exitStatus, 0) << read.standardError;
    EXPECT_EQ(wavSamplesOf(only).size(), 2u * 160);
}

// The voice counterpart of the test with captures: the second stream's samples do not fit on the
// disk. The first voice file must keep its 21 frames, and a header that counts them.
TEST(Dsvtdump, FailsWhenTheDiskFillsAndLeavesTheVoiceFilesBeforeWhole)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_SEES_NO_SMALL_DISK;
    const SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string voice = disk.path() + "/voice.wav";
    ProgramRun dump(DSVTDUMP, optionsOf({"-A", voice}));
    ASSERT_TRUE(waitUntilListening());
    const RunResult sent = runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "KEPT WHOLE"}));
    expectNoFaultReport(sent);
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    // A stream longer than the disk holds (1,000 frames of 320 bytes), sent at once.
    std::vector<Bytes> datagrams;
    // 1000 frames make 320,000 bytes of samples: 160 samples of 2 bytes for each.
    for (const Arrival& arrival : streamOf(std::vector<uint8_t>(1000, 0), true))
        datagrams.push_back(arrival.packet);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the first one written
    sendToGateway(datagrams);
    EXPECT_EQ(dump.wait(), 1);
    expectNoFaultReport(dump);
    const std::string& errors = dump.standardError();
    const std::string failure = "dsvtdump: unable to write the file \"" + disk.path() +
        "/voice-2.wav\": No space left on device, exiting\n";
    ASSERT_GE(errors.size(), failure.size());
    EXPECT_EQ(errors.substr(errors.size() - failure.size()), failure) << errors;
    EXPECT_TRUE(contains(dump.standardOutput(), "  voice written to " + voice + "\n"))
        << dump.standardOutput();
    // Readable as a WAV file with 3360 samples, so its header was complete before the second
    // stream failed.
    EXPECT_EQ(wavSamplesOf(voice).size(), 21u * 160);
}

// Reads a recording with -A under a file size limit of 0: the voice cannot be written, but what
// was found in the recording is still reported first.
TEST(Dsvtdump, AVoiceFileOverTheFileSizeLimitIsAFailedWriteThatIsSaid)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << "Wine does not pass a file size limit on to a Windows program";
    const ScratchFolder folder;
    const std::string voice = folder.path + "/x.wav";
    const std::string recording =
        folder.write("in.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes());
    ProgramOptions options;
    options.hostTool = true;
    // The status has to be echoed inside the braces, next to the program; the status of the whole
    // line is that of cat.
    options.arguments = {"-c",
                         "{ (ulimit -f 0; exec " + shellCommandOf(DSVTDUMP) + " -r " +
                             quotedForShell(recording) + " -A " + quotedForShell(voice) +
                             ") 2>&1; echo \"exit status $?\"; } | cat"};
    ProgramRun run("/bin/sh", options);
    run.wait();
    expectNoFaultReport(run);
    std::string said = run.standardOutput();
    EXPECT_EQ(shellExitStatus(said), 1) << said;
    // The report first, without the file, then the failure.
    EXPECT_TRUE(contains(said,
                         "  records: 3 in the head, 3 found, read to the end of the file\n"
                         "dsvtdump: unable to write the file \"" +
                             voice + "\": File too large, exiting\n"))
        << said;
}

} // namespace

} // namespace dstar
