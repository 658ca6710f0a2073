// A step of the time of day in the middle of a stream (NTP setting the clock of a
// host that has no battery clock, say) changes nothing in the stream of either
// sender, nor in when dsvtdump ends a stream that went silent. libfaketime moves only the program's time of
// day, and not its monotonic clock; it reads the offset from a file at every clock reading, so the test steps
// the clock by rewriting that file while the stream is under way.

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/frame_clock.h"
#include "link/socket_platform.h"
#include "testing/build_paths.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"
#include "testing/test_streams.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

// A step back stalls a stream paced on the time of day by the whole step (5 s, an
// hour); a step forward sends its frames early. No slot may be later than half
// the smallest step: far beyond a busy machine's scheduling delays (a 20 ms limit
// failed once under load, and qemu with four tests a core takes more) and far
// below any stall a step causes.
constexpr int64_t STALL_LIMIT_NS = 2500 * NS_PER_MS;

const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);
const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);

class ClockStepTest : public GatewayFixture {
protected:
    // Sets the offset of the program's time of day: the file is replaced whole, so
    // that the program never reads half of it.
    void setOffset(const std::string& offset)
    {
        folder.write("offset.next", offset + "\n");
        ASSERT_EQ(std::rename((folder.path + "/offset.next").c_str(), offsetFile().c_str()), 0);
    }
    std::string offsetFile() const { return folder.path + "/offset"; }
    Environment fakeClock() const
    {
        Environment environment = UTF8_LOCALE;
        environment.insert(environment.end(),
                           {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY},
                            {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                            {"FAKETIME_TIMESTAMP_FILE", offsetFile()},
                            {"FAKETIME_NO_CACHE", "1"}});
        return environment;
    }

    ScratchFolder folder;
};

TEST_F(ClockStepTest, AStepOfTheTimeOfDayMidStreamChangesNothingInTheStream)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "skipped in the sanitizer build: its runtime must come first among the libraries, so "
                    "libfaketime cannot be preloaded beside it";
#endif
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << FAKETIME_CANNOT_REACH_WINE;
    ASSERT_STRNE(FAKE_CLOCK_LIBRARY, "") << "libfaketime.so.1 is missing: scripts/setup installs it";

    constexpr size_t RECORDED_FRAMES = 50;
    const std::string recording =
        folder.write("recording", RecordingBuilder().header().frames(0, RECORDED_FRAMES).bytes());
    struct Program {
        const char* name;
        std::string path;
        std::vector<std::string> arguments;
        size_t datagrams;  // headers, frames and the end frame
        size_t slots;      // the 20 ms slots they take after the headers
        size_t beforeStep; // frames that arrive before the step
    };
    const Program programs[] = {
        // skerrin's end frame leaves in the pass of frame 20.
        {"skerrin", SKERRIN, {"N0CALL_B", "-text", "HELLO"}, 2 + 21 + 1, 21, 5},
        {"daplow", DAPLOW, {"N0CALL_B", recording}, 2 + RECORDED_FRAMES + 1, RECORDED_FRAMES + 1, 10},
    };
    const struct {
        const char* name;
        const char* offset;
    } steps[] = {
        {"5 s back", "-5"},
        {"5 s forward", "+5"},
        {"an hour back", "-3600"},
    };
    for (const Program& program : programs) {
        for (const auto& step : steps) {
            const std::string name = std::string(program.name) + ", " + step.name;
            setOffset("+0");
            ProgramRun run(program.path, optionsOf(program.arguments, fakeClock()));
            std::vector<Datagram> stream = receiver->receive(2 + program.beforeStep, WAIT_MS);
            setOffset(step.offset);
            for (const Datagram& datagram : receiver->receive(program.datagrams - stream.size(), WAIT_MS))
                stream.push_back(datagram);
            if (stream.size() < program.datagrams)
                run.kill(); // it stalled: the test has seen enough
            EXPECT_EQ(run.wait(), 0) << name << ": " << run.standardError();
            expectNoFaultReport(run, name);

            EXPECT_EQ(stream.size(), program.datagrams) << name << ": the stream stalled or broke off";
            if (stream.size() != program.datagrams)
                continue;
            expectNoSlotEarly(stream, program.slots, name);
            expectNoSlotLate(stream, program.slots, STALL_LIMIT_NS, name);
        }
    }
}

// Whether something holds the UDP port of 127.0.0.1 (a bind there fails).
bool portIsHeld(uint16_t port)
{
    const SocketLibrary library;
    const int handle = openUdpSocket();
    const bool held = handle != NO_SOCKET && !bindIpv4(handle, dottedAddress("127.0.0.1"), port);
    closeSocket(handle);
    return held;
}

// Whether the process has exited (a zombie its parent has not yet waited for).
bool hasExited(pid_t process)
{
    const std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 4, ") Z ") == 0;
}

TEST_F(ClockStepTest, DsvtdumpEndsASilentStreamASecondAfterItsLastPacketWhenTheTimeOfDayStepsBack)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "skipped in the sanitizer build: its runtime must come first among the libraries, so "
                    "libfaketime cannot be preloaded beside it";
#endif
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << FAKETIME_CANNOT_REACH_WINE;
    ASSERT_STRNE(FAKE_CLOCK_LIBRARY, "") << "libfaketime.so.1 is missing: scripts/setup installs it";
    // The fixture's receiver holds the gateway's port: dsvtdump listens beside it.
    constexpr uint16_t PORT = 40001;
    setOffset("+0");
    ProgramRun dump(DSVTDUMP, optionsOf({"-p", std::to_string(PORT), "-c", "1", "-j"}, fakeClock()));
    for (int attempt = 0; attempt < 500 && !portIsHeld(PORT); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(portIsHeld(PORT)) << "dsvtdump does not listen";
    {
        const SocketLibrary library;
        const int sender = openUdpSocket();
        ASSERT_NE(sender, NO_SOCKET);
        for (const Arrival& arrival : streamOf({0, 1, 2}, false))
            EXPECT_EQ(sendDatagram(sender, arrival.packet.data(), arrival.packet.size(),
                                   dottedAddress("127.0.0.1"), PORT),
                      long(arrival.packet.size()));
        closeSocket(sender);
    }
    setOffset("-3600");
    // It must end the stream itself; an interrupt would end it too, so none is
    // sent before 10 s have gone by (on the wall clock, it would wait an hour).
    bool exited = false;
    for (int attempt = 0; attempt < 1000 && !(exited = hasExited(dump.processId())); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited)
        ::kill(dump.processId(), SIGINT);
    ASSERT_EQ(dump.wait(), 0) << dump.standardError();
    expectNoFaultReport(dump);
    EXPECT_TRUE(exited) << "the stream was still open 10 s after its last packet";
    const nlohmann::json stream = nlohmann::json::parse(dump.standardOutput(), nullptr, false);
    ASSERT_FALSE(stream.is_discarded()) << dump.standardOutput();
    EXPECT_EQ(stream["frames"], 3);
    EXPECT_EQ(stream["end_frame"], false);
}

} // namespace

} // namespace dstar
