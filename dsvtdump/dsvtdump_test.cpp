// Runs the built dsvtdump as the gateway on 127.0.0.1 port 40000, with real
// senders: skerrin, and link packets written by the test.

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "dsvtdump/test_streams.h"
#include "link/packet_layout.h"
#include "testing/gateway_receiver.h"
#include "testing/program_run.h"
#include "testing/program_test.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"

namespace {

const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);
const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);

// Waits until something listens on the gateway port (a bind there fails), for
// at most five seconds.
bool waitUntilListening()
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (!GatewayReceiver().isBound())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sends the datagrams to the gateway port from one socket, as one sender would.
void sendToGateway(const std::vector<Bytes>& datagrams)
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in gateway = {};
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(40000);
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const Bytes& datagram : datagrams)
        EXPECT_EQ(::sendto(handle, datagram.data(), datagram.size(), 0,
                           reinterpret_cast<const sockaddr*>(&gateway), sizeof gateway),
                  ssize_t(datagram.size()));
    ::close(handle);
}

TEST(Dsvtdump, ShowsTheTextMessageThatSkerrinSent)
{
    ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-j"}));
    ASSERT_TRUE(waitUntilListening());
    const RunResult sent = runProgram(SKERRIN, optionsOf({"n0call_b", "-text", "NET TONIGHT 20:00"}));
    ASSERT_EQ(sent.exitStatus, 0) << sent.standardError;
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();

    const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
    ASSERT_FALSE(stream.is_discarded()) << dump.standardOutput();
    EXPECT_EQ(stream["text"], "NET TONIGHT 20:00   ");
    EXPECT_EQ(stream["header"]["rpt2_call"], "N0CALL B");
    EXPECT_EQ(stream["header"]["checksum"], "ok");
    EXPECT_EQ(stream["header"]["copies"], 2);
    EXPECT_EQ(stream["frames"], 21);
    EXPECT_EQ(stream["sequence_errors"], 0);
    EXPECT_EQ(stream["end_frame"], true);
    EXPECT_GE(stream["lateness_max_ms"].get<double>(), 0.0);
}

// The voice and slow-data bytes of each data frame of a recording, in order.
std::vector<Bytes> payloadsOf(const Bytes& recording)
{
    std::vector<Bytes> payloads;
    size_t offset = 10;
    while (offset + 2 <= recording.size()) {
        const size_t length = recording[offset] | size_t(recording[offset + 1]) << 8;
        const size_t body = offset + 2;
        if (length == VOICE_PACKET_LENGTH)
            payloads.emplace_back(recording.begin() + body + VOICE_OFFSET, recording.begin() + body + length);
        offset = body + length;
    }
    return payloads;
}

Bytes contentOf(const std::string& path)
{
    return textBytes(readFile(path));
}

TEST(Dsvtdump, AStreamCapturedAndReplayedArrivesWithTheSamePayloads)
{
    const ScratchFolder folder;
    const std::string first = folder.path + "/sent.dvtool";
    const std::string second = folder.path + "/replayed.dvtool";
    {
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-w", first}));
        ASSERT_TRUE(waitUntilListening());
        ASSERT_EQ(runProgram(SKERRIN, optionsOf({"N0CALL_B", "-text", "ROUND TRIP"})).exitStatus, 0);
        ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    }
    {
        ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-w", second, "-j"}));
        ASSERT_TRUE(waitUntilListening());
        const RunResult replay = runProgram(DAPLOW, optionsOf({"N0CALL_C", first}));
        ASSERT_EQ(replay.exitStatus, 0) << replay.standardError;
        ASSERT_EQ(dump.wait(), 0) << dump.standardError();
        const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
        EXPECT_EQ(stream["text"], "ROUND TRIP          ") << dump.standardOutput();
        EXPECT_EQ(stream["header"]["rpt2_call"], "N0CALL C");
        EXPECT_EQ(stream["end_frame"], true);
    }
    const std::vector<Bytes> sent = payloadsOf(contentOf(first));
    EXPECT_EQ(sent.size(), 21u);
    EXPECT_EQ(payloadsOf(contentOf(second)), sent);
}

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
    const std::string& output = dump.standardOutput();
    EXPECT_NE(output.find("not a link packet (12 bytes): 6E 6F 74 20 61 20 70 61 63 6B 65 74\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("stream 1234 from 127.0.0.1:"), std::string::npos) << output;
    EXPECT_NE(output.find("  frames: 3, sequence 00 to 02, 0 sequence errors, no end frame"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("1 datagrams were not link packets\n"), std::string::npos) << output;
}

TEST(Dsvtdump, FailsWhenAStreamOpenAtAnInterruptCannotBeWritten)
{
    ScratchFolder folder;
    const std::string capture = folder.path + "/missing/capture.dvtool";
    ProgramRun dump(DSVTDUMP, optionsOf({"-w", capture}));
    ASSERT_TRUE(waitUntilListening());
    std::vector<Bytes> datagrams;
    for (const Arrival& arrival : streamOf({0, 1, 2}, false))
        datagrams.push_back(arrival.packet);
    sendToGateway(datagrams);
    ::kill(dump.processId(), SIGINT);
    EXPECT_EQ(dump.wait(), 1);
    const std::string& errors = dump.standardError();
    const std::string failure =
        "dsvtdump: unable to write the file \"" + capture + "\": No such file or directory, exiting\n";
    // What it received is said before the failure, which is its last word.
    EXPECT_EQ(errors.substr(errors.find('\n') + 1),
              "dsvtdump: 5 datagrams received, 0 dropped by the kernel\n" + failure)
        << errors;
    EXPECT_EQ(dump.standardOutput(), "");
}

TEST(Dsvtdump, EndsAStreamWithoutItsEndFrameAfterASecondOfSilence)
{
    ProgramRun dump(DSVTDUMP, optionsOf({"-c", "1", "-j"}));
    ASSERT_TRUE(waitUntilListening());
    std::vector<Bytes> datagrams;
    for (const Arrival& arrival : streamOf({0, 1, 2}, false))
        datagrams.push_back(arrival.packet);
    sendToGateway(datagrams);
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
    ASSERT_FALSE(stream.is_discarded()) << dump.standardOutput();
    EXPECT_EQ(stream["frames"], 3);
    EXPECT_EQ(stream["end_frame"], false);
    EXPECT_EQ(stream["end_sequence"], nullptr);
    EXPECT_GE(dump.durationNs(), 1000000000); // it waited out the second
}

TEST(Dsvtdump, InspectsARecordingAndSaysWhereReadingStops)
{
    const ScratchFolder folder;
    struct Case {
        std::string name;
        std::string path;
        int exitStatus;
        std::string lastLine; // of standard output, or the line on standard error
    };
    const std::vector<Case> cases = {
        {"a whole recording", folder.write("whole.dvtool", RecordingBuilder(3).header().frames(0, 2).bytes()),
         0, "  records: 3 in the head, 3 found, read to the end of the file\n"},
        {"a recording cut short",
         folder.write("cut.dvtool", RecordingBuilder(3).header().frames(0, 2).cut(1).bytes()), 0,
         "  records: 3 in the head, 2 found; reading stops at record 3 (offset 97): cut short\n"},
        {"not a recording", folder.write("text.txt", "HELLO\n"), 1,
         "dsvtdump: \"" + folder.path + "/text.txt\" is not a DVTOOL recording, exiting\n"},
        {"a folder", folder.path, 1, "dsvtdump: unable to read the file \"" + folder.path + "\", exiting\n"},
        {"no such file", folder.path + "/missing", 1,
         "dsvtdump: unable to read the file \"" + folder.path + "/missing\", exiting\n"},
    };
    for (const Case& row : cases) {
        const RunResult result = runProgram(DSVTDUMP, optionsOf({"-r", row.path}));
        EXPECT_EQ(result.exitStatus, row.exitStatus) << row.name;
        const std::string& shown = row.exitStatus == 0 ? result.standardOutput : result.standardError;
        ASSERT_GE(shown.size(), row.lastLine.size()) << row.name;
        EXPECT_EQ(shown.substr(shown.size() - row.lastLine.size()), row.lastLine) << row.name << ":\n"
                                                                                  << shown;
    }
}

TEST(Dsvtdump, RefusesBadInputWithOneLine)
{
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string standardError;
    };
    const std::string usage =
        "dsvtdump: invalid command line usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-j] [-v] | "
        "-r FILE [-j], exiting\n";
    const std::vector<Case> cases = {
        {"an unknown option", {"-x"}, usage},
        {"an option without its value", {"-p"}, usage},
        {"an argument", {"extra"}, usage},
        {"port 0", {"-p", "0"}, "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a port too high",
         {"-p", "65536"},
         "dsvtdump: the port must be a number from 1 to 65535, exiting\n"},
        {"a count of 0", {"-c", "0"}, "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        {"a count too high",
         {"-c", "1000000001"},
         "dsvtdump: the count must be a number from 1 to 1000000000, exiting\n"},
        {"a host name", {"-a", "localhost"}, "dsvtdump: \"localhost\" is not an IPv4 address, exiting\n"},
    };
    for (const Case& row : cases) {
        const RunResult result = runProgram(DSVTDUMP, optionsOf(row.arguments));
        EXPECT_EQ(result.exitStatus, 1) << row.name;
        EXPECT_EQ(result.standardError, row.standardError) << row.name;
        EXPECT_EQ(result.standardOutput, "") << row.name;
    }

    const GatewayReceiver gateway;
    ASSERT_TRUE(gateway.isBound()) << gateway.bindError();
    const RunResult taken = runProgram(DSVTDUMP, optionsOf({}));
    EXPECT_EQ(taken.exitStatus, 1);
    EXPECT_EQ(taken.standardError,
              "dsvtdump: cannot listen on 127.0.0.1 port 40000: Address already in use "
              "(a gateway or another listener has it), exiting\n");
    // An empty name given to -r is a file that cannot be read, not a call to
    // listen (with the port held, listening would refuse in other words).
    const RunResult empty = runProgram(DSVTDUMP, optionsOf({"-r", ""}));
    EXPECT_EQ(empty.exitStatus, 1);
    EXPECT_EQ(empty.standardError, "dsvtdump: unable to read the file \"\", exiting\n");
}

} // namespace
