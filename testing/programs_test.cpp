// What the built programs must do alike, against one stand-in gateway bound to
// 127.0.0.1 port 40000: catch up after a stall, draw a stream identifier of their
// own, fail without a socket or without a network, keep their streams whole with
// every core busy, run clean under memcheck, keep streams of their own when
// several of each run at once, end their streams with an end frame when a signal
// stops them and then die of it, keep their streams whole when standard error
// cannot be written, and answer --help and --version without sending anything.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link/frame_clock.h"
#include "link/packet_layout.h"
#include "link/voice_frame.h"
#include "testing/build_paths.h"
#include "testing/core_load.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/log_capture.h"
#include "testing/memcheck.h"
#include "testing/pipe_file.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/sender_streams.h"
#include "testing/shell_run.h"
#include "testing/stream_checks.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);
const std::string DSVTDUMP = programUnderTest(DSVTDUMP_PATH);

// One program and a normal stream of it.
struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
    std::string repeater; // repeater 2 of its header, as sent
    size_t datagrams;     // headers, frames and the end frame
    size_t slots;         // the 20 ms slots they take after the headers
    // The same input through a pipe: where it is, the arguments that name it, and
    // its bytes.
    std::string pipePath;
    std::vector<std::string> pipeArguments;
    Bytes pipeInput;
};

constexpr size_t RECORDED_FRAMES = 2 * 15;

class ProgramsTest : public GatewayFixture {
protected:
    void SetUp() override
    {
        GatewayFixture::SetUp();
        // The message from a file and the recording in two files, so that each
        // program reads a file of its own and daplow goes from one file to the next.
        const RecordingBuilder first = RecordingBuilder().header().frames(0, RECORDED_FRAMES / 2);
        const RecordingBuilder second =
            RecordingBuilder().header().frames(RECORDED_FRAMES / 2, RECORDED_FRAMES / 2);
        programs = {
            {"skerrin",
             SKERRIN,
             {"N0CALL_B", "-file", folder.write("message.txt", "HELLO\n")},
             "N0CALL B",
             // The end frame leaves in the same pass as frame 20.
             2 + 21 + 1,
             21,
             folder.path + "/message",
             {"N0CALL_B", "-file", folder.path + "/message"},
             textBytes("HELLO\n")},
            {"daplow",
             DAPLOW,
             {"N0CALL_C", folder.write("one", first.bytes()), folder.write("two", second.bytes())},
             "N0CALL C",
             2 + RECORDED_FRAMES + 1,
             RECORDED_FRAMES + 1,
             folder.path + "/recording",
             {"N0CALL_C", folder.path + "/recording"},
             first.bytes()},
        };
    }

    // The stream of a program that has ended: on loopback, its datagrams have
    // arrived by then.
    std::vector<Datagram> streamOf(const Program& program)
    {
        return receiver->receive(program.datagrams, WAIT_MS);
    }

    // Runs the program to its end, and checks that it reported no fault.
    RunResult run(const Program& program, const ProgramOptions& options)
    {
        const RunResult result = runProgram(program.path, options);
        expectNoFaultReport(result, program.name);
        return result;
    }

    // The stream of one run of the program alone, without load: what the streams
    // of the other runs are held to.
    std::vector<Datagram> streamAlone(const Program& program)
    {
        EXPECT_EQ(run(program, optionsOf(program.arguments)).exitStatus, 0) << program.name;
        return streamOf(program);
    }

    ScratchFolder folder;
    std::vector<Program> programs;
};

std::string repeaterOf(const std::vector<Datagram>& stream)
{
    const Bytes& header = stream[0].bytes;
    if (header.size() < RPT2_OFFSET + 8)
        return "";
    return std::string(header.begin() + RPT2_OFFSET, header.begin() + RPT2_OFFSET + 8);
}

TEST_F(ProgramsTest, CatchUpInABurstAfterAStall)
{
    struct Row {
        std::string name;
        size_t program;             // in programs
        size_t receivedBeforeStall; // datagrams, headers included
        int stallMs;
        size_t leastOverdue; // slots that fall due during the stall
    };
    const Row rows[] = {
        {"skerrin stalled 300 ms after frame 1", 0, 4, 300, 10},
        {"skerrin stalled beyond the end of the superframe", 0, 3, 450, 15},
        {"daplow stalled 300 ms after frame 5", 1, 8, 300, 10},
    };
    for (const Row& row : rows) {
        const Program& program = programs[row.program];
        ProgramRun run(program.path, optionsOf(program.arguments));

        std::vector<Datagram> stream = receiver->receive(row.receivedBeforeStall, WAIT_MS);
        ASSERT_EQ(stream.size(), row.receivedBeforeStall) << row.name;
        run.stop();
        // Resumed just after a slot fell due, so that a second pass would come 19 ms
        // after the first, and each later one a period after the one before.
        const int64_t resumedNs = justAfterASlotNs(stream, realtimeNs() + row.stallMs * NS_PER_MS);
        sleepUntilRealtime(resumedNs);
        run.resume();
        for (Datagram& datagram : receiver->receive(program.datagrams - row.receivedBeforeStall, WAIT_MS))
            stream.push_back(datagram);
        EXPECT_EQ(run.wait(), 0) << row.name << ": " << run.standardError();
        expectNoFaultReport(run, row.name);

        // Every slot no earlier than its due time, the end frame last; the slots
        // that fell due while the program was stopped leave in one pass, and those
        // after them keep to the grid again.
        ASSERT_EQ(stream.size(), program.datagrams) << row.name;
        expectNoSlotEarly(stream, program.slots, row.name);
        EXPECT_GE(stream.back().receivedNs, stream[stream.size() - 2].receivedNs)
            << row.name << ": end frame out of order";
        expectOverdueInOneBurst(stream, program.slots, resumedNs, row.leastOverdue, row.name);
    }
}

TEST_F(ProgramsTest, EveryRunHasAStreamIdOfItsOwn)
{
    for (const Program& program : programs) {
        // Three runs started at the same moment, then one more after them.
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(std::make_unique<ProgramRun>(program.path, optionsOf(program.arguments)));
        for (const std::unique_ptr<ProgramRun>& started : runs) {
            EXPECT_EQ(started->wait(), 0) << program.name;
            expectNoFaultReport(*started, program.name);
        }
        const std::set<uint16_t> ids =
            expectStreamsOfTheirOwn(receiver->receive(3 * program.datagrams, WAIT_MS), 3, program.datagrams);

        EXPECT_EQ(run(program, optionsOf(program.arguments)).exitStatus, 0) << program.name;
        const std::vector<Datagram> later = streamOf(program);
        ASSERT_EQ(later.size(), program.datagrams) << program.name;
        EXPECT_EQ(ids.count(streamIdOf(later[0].bytes)), 0u)
            << program.name << ": a later run drew an identifier already used";
    }
}

TEST_F(ProgramsTest, FailWithoutSendingWhenNoSocketCanBeCreated)
{
    // Each program reads its input from a pipe; while it waits there, its
    // descriptor limit is lowered to what it holds already (the standard streams,
    // and for daplow the recording, which it keeps open), so that the socket it
    // opens next is refused.
    struct Row {
        size_t program; // in programs
        rlim_t heldDescriptors;
    };
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << WINE_MAKES_THE_SOCKETS;
    const Row rows[] = {{0, 3}, {1, 4}};
    std::string skipped;
    for (const Row& row : rows) {
        const Program& program = programs[row.program];
#ifdef SANITIZED_BUILD
        // UndefinedBehaviorSanitizer's check of a dynamic type opens a pipe to test
        // that the object's memory is readable; with no descriptor left it reports
        // the library's wxConvAuto, which skerrin's message file uses, as an object
        // with an invalid vptr.
        if (program.name == "skerrin") {
            skipped += " " + program.name;
            continue;
        }
#endif
        PipeFile pipe(program.pipePath);
        ProgramRun run(program.path, optionsOf(program.pipeArguments));
        ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << program.name << ": the program never opened its input";
        const rlimit heldOnly = {row.heldDescriptors, row.heldDescriptors};
        ASSERT_EQ(::prlimit(run.processId(), RLIMIT_NOFILE, &heldOnly, nullptr), 0) << program.name;
        ASSERT_TRUE(pipe.write(program.pipeInput)) << program.name;
        pipe.close();

        EXPECT_EQ(run.wait(), 1) << program.name;
        expectNoFaultReport(run, program.name);
        EXPECT_EQ(occurrences(run.standardError(), "Cannot create the UDP socket, err: 24"), 1u)
            << program.name << ": " << run.standardError();
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << program.name << ": something was sent";
    }
    if (!skipped.empty())
        GTEST_SKIP() << "partly skipped in the sanitizer build, where the limit leaves its runtime no "
                        "descriptor:"
                     << skipped;
}

TEST_F(ProgramsTest, RunTheWholeStreamButFailWhenEverySendFails)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << WINE_MAKES_THE_SOCKETS;
    if (!canIsolateNetwork())
        GTEST_SKIP() << "skipped: this machine does not let a test make a network namespace";
    for (const Program& program : programs) {
        ProgramOptions options = optionsOf(program.arguments);
        options.isolatedNetwork = true; // its loopback is down: every send fails
        const RunResult result = run(program, options);

        EXPECT_EQ(result.exitStatus, 1) << program.name;
        // The first header copy fails, so the second is not tried; then every frame
        // and the end frame.
        EXPECT_EQ(occurrences(result.standardError, "Error returned from sendto (port: 0), err: 101"),
                  program.datagrams - 1)
            << program.name << ": " << result.standardError;
        EXPECT_GE(result.durationNs, int64_t(program.slots) * 20 * NS_PER_MS)
            << program.name << ": the stream did not keep its timing";
    }
}

TEST_F(ProgramsTest, KeepEveryStreamWholeWhileEveryCoreIsBusy)
{
    for (const Program& program : programs) {
        const std::vector<Datagram> quiet = streamAlone(program);
        ASSERT_EQ(quiet.size(), program.datagrams) << program.name;

        RunResult result;
        {
            CoreLoad load;
            ASSERT_GT(load.threads(), 0u);
            result = run(program, optionsOf(program.arguments));
        }
        EXPECT_EQ(result.exitStatus, 0) << program.name << ": " << result.standardError;
        const std::vector<Datagram> stream = streamOf(program);
        expectSameStreamAs(stream, quiet, program.name + " under load");
        expectNoSlotEarly(stream, program.slots, program.name + " under load");
    }
}

TEST_F(ProgramsTest, SendTheirStreamsUnderMemcheckWithoutAnError)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << MEMCHECK_CANNOT_RUN_WINE;
    std::string why;
    if (!memcheckAvailable(why))
        GTEST_SKIP() << why;
    for (const Program& program : programs) {
        const RunResult result = runUnderMemcheck(program.path, optionsOf(program.arguments));
        expectNoFaultReport(result, program.name);
        EXPECT_EQ(result.exitStatus, 0) << program.name;
        EXPECT_EQ(result.standardError, "") << program.name << ": memcheck reported";
        EXPECT_EQ(streamOf(program).size(), program.datagrams) << program.name;
    }
}

TEST_F(ProgramsTest, SendersOfBothRunningAtOnceEachKeepAWholeStreamOfTheirOwn)
{
    std::vector<std::vector<Datagram>> alone;
    for (const Program& program : programs) {
        alone.push_back(streamAlone(program));
        ASSERT_EQ(alone.back().size(), program.datagrams) << program.name;
    }

    // Identifiers are drawn at random, so two streams of six share one by chance
    // about once in 4,400 runs: only a second time in a row fails the test.
    constexpr size_t EACH = 3;
    constexpr int ATTEMPTS = 2;
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (size_t i = 0; i < EACH; ++i) {
            for (const Program& program : programs)
                runs.push_back(std::make_unique<ProgramRun>(program.path, optionsOf(program.arguments)));
        }
        size_t datagrams = 0;
        for (const Program& program : programs)
            datagrams += EACH * program.datagrams;
        for (const std::unique_ptr<ProgramRun>& run : runs) {
            EXPECT_EQ(run->wait(), 0) << run->standardError();
            expectNoFaultReport(*run);
        }

        const auto streams = streamsBySender(receiver->receive(datagrams, WAIT_MS));
        ASSERT_EQ(streams.size(), EACH * programs.size());
        std::set<uint16_t> ids;
        std::vector<size_t> streamsOfProgram(programs.size(), 0);
        for (const auto& entry : streams) {
            const std::vector<Datagram>& stream = entry.second;
            const std::string sender = "stream from port " + std::to_string(entry.first);
            size_t which = 0;
            while (which < programs.size() && programs[which].repeater != repeaterOf(stream))
                ++which;
            ASSERT_LT(which, programs.size()) << sender << " is of neither program";
            ++streamsOfProgram[which];
            expectSameStreamAs(stream, alone[which], programs[which].name + " " + sender);
            expectNoSlotEarly(stream, programs[which].slots, programs[which].name + " " + sender);
            ids.insert(streamIdOf(stream[0].bytes));
        }
        for (size_t which = 0; which < programs.size(); ++which)
            EXPECT_EQ(streamsOfProgram[which], EACH) << programs[which].name;
        if (ids.size() == streams.size())
            return;
        if (attempt == ATTEMPTS)
            ADD_FAILURE() << "streams sent together shared a stream identifier, twice in a row";
    }
}

// Checks a stream that a stop signal cut short: the headers, frames numbered on
// from 0, then one end frame numbered after the last of them, and nothing else.
void expectEndedEarlyWithAnEndFrame(const std::vector<Datagram>& stream, size_t wholeLength,
                                    const std::string& name)
{
    ASSERT_GE(stream.size(), 3u) << name;
    EXPECT_LT(stream.size(), wholeLength) << name << ": the stream ran to its end before the signal";
    for (size_t i = 0; i < stream.size(); ++i) {
        const Bytes& bytes = stream[i].bytes;
        const bool header = i < 2;
        ASSERT_EQ(bytes.size(), header ? HEADER_PACKET_LENGTH : VOICE_PACKET_LENGTH)
            << name << ": datagram " << i;
        EXPECT_EQ(streamIdOf(bytes), streamIdOf(stream[0].bytes)) << name << ": datagram " << i;
        if (header)
            continue;
        const uint8_t sequence = bytes[SEQUENCE_OFFSET];
        const bool last = i + 1 == stream.size();
        EXPECT_EQ((sequence & END_OF_STREAM_FLAG) != 0, last)
            << name << ": datagram " << i << " of " << stream.size() << ", sequence byte " << int(sequence);
        EXPECT_EQ(unsigned(sequence & FRAME_NUMBER_MASK), (i - 2) % SUPERFRAME_LENGTH)
            << name << ": datagram " << i << ", numbered out of turn";
    }
}

TEST_F(ProgramsTest, EndTheStreamWithItsEndFrameThenDieOfTheSignalThatStopsThem)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << "skipped: Wine hands a Windows program no POSIX signal (Ctrl+C and Ctrl+Break "
                        "are the console's events, which a test cannot raise in it)";
    constexpr size_t RECEIVED_BEFORE_SIGNAL = 2 + 5;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Program& program : programs) {
            const std::string name = program.name + " on signal " + std::to_string(signal);
            ProgramRun run(program.path, optionsOf(program.arguments));
            std::vector<Datagram> stream = receiver->receive(RECEIVED_BEFORE_SIGNAL, WAIT_MS);
            ASSERT_EQ(stream.size(), RECEIVED_BEFORE_SIGNAL) << name;
            ASSERT_EQ(::kill(run.processId(), signal), 0) << name;

            EXPECT_EQ(run.wait(), 128 + signal) << name << ": " << run.standardError();
            EXPECT_EQ(run.endSignal(), signal) << name << ": the program exited instead";
            expectNoFaultReport(run, name, signal);
            EXPECT_EQ(run.standardError(), "") << name;
            // On loopback, whatever it sent has arrived once it has ended.
            for (Datagram& datagram : receiver->takeQueued())
                stream.push_back(datagram);
            expectEndedEarlyWithAnEndFrame(stream, program.datagrams, name);
        }
    }
}

TEST_F(ProgramsTest, KeepAStopSignalIgnoredAtTheirStartIgnored)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << "skipped: Wine hands a Windows program no POSIX signal";
    // As nohup starts a program (SIGHUP), and a shell without job control its
    // background jobs (SIGINT): the signal that comes in the middle of the stream
    // is the kernel's to drop, and the stream runs to its end.
    constexpr size_t RECEIVED_BEFORE_SIGNAL = 2 + 5;
    for (const int signal : {SIGHUP, SIGINT}) {
        for (const Program& program : programs) {
            const std::string name =
                program.name + " started with signal " + std::to_string(signal) + " ignored";
            ProgramOptions options = optionsOf(program.arguments);
            options.ignoredSignals = {signal};
            ProgramRun run(program.path, options);
            std::vector<Datagram> stream = receiver->receive(RECEIVED_BEFORE_SIGNAL, WAIT_MS);
            ASSERT_EQ(stream.size(), RECEIVED_BEFORE_SIGNAL) << name;
            ASSERT_EQ(::kill(run.processId(), signal), 0) << name;

            EXPECT_EQ(run.wait(), 0) << name << ": " << run.standardError();
            expectNoFaultReport(run, name);
            for (Datagram& datagram : receiver->takeQueued())
                stream.push_back(datagram);
            EXPECT_EQ(stream.size(), program.datagrams) << name;
        }
    }
}

TEST_F(ProgramsTest, DieOfAStopSignalBeforeTheStreamWithoutSendingAnything)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Program& program : programs) {
            const std::string name = program.name + " on signal " + std::to_string(signal);
            // The program waits for its input in a pipe, and is signalled there.
            PipeFile pipe(program.pipePath + "-" + std::to_string(signal));
            std::vector<std::string> arguments = program.pipeArguments;
            arguments.back() = pipe.path();
            ProgramRun run(program.path, optionsOf(arguments));
            ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << name << ": the program never opened its input";
            ASSERT_EQ(::kill(run.processId(), signal), 0) << name;

            EXPECT_EQ(run.wait(), 128 + signal) << name << ": " << run.standardError();
            EXPECT_EQ(run.endSignal(), signal) << name;
            expectNoFaultReport(run, name, signal);
            EXPECT_EQ(receiver->takeQueued().size(), 0u) << name << ": something was sent";
        }
    }
}

TEST_F(ProgramsTest, DaplowWaitingForALaterRecordingOnAPipeEndsTheStreamWhenStopped)
{
    if (isWindowsProgram(DAPLOW))
        GTEST_SKIP() << WINE_READS_NO_NAMED_PIPE;
    // The first recording from a file, the second from a pipe that gives its head
    // and header and then nothing: daplow waits in a read there when the signal
    // comes, which must give way to it.
    const Program& daplow = programs[1];
    const RecordingBuilder first = RecordingBuilder().header().frames(0, 6);
    const RecordingBuilder begun = RecordingBuilder().header();
    PipeFile pipe(folder.path + "/later");
    ProgramRun run(daplow.path, optionsOf({"N0CALL_C", folder.write("first", first.bytes()), pipe.path()}));
    ASSERT_TRUE(pipe.waitForReader(WAIT_MS)) << "daplow never opened the pipe";
    ASSERT_TRUE(pipe.write(begun.bytes()));
    std::vector<Datagram> stream = receiver->receive(2 + 6, WAIT_MS);
    ASSERT_EQ(stream.size(), 2u + 6u);
    // Well past the slot of the first file's last frame: daplow waits in the pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(run.processId(), SIGTERM), 0);

    EXPECT_EQ(run.wait(), 128 + SIGTERM) << run.standardError();
    EXPECT_EQ(run.endSignal(), SIGTERM);
    expectNoFaultReport(run, "daplow", SIGTERM);
    EXPECT_EQ(run.standardError(), "");
    for (Datagram& datagram : receiver->takeQueued())
        stream.push_back(datagram);
    expectEndedEarlyWithAnEndFrame(stream, daplow.datagrams, "daplow");
    EXPECT_EQ(stream.size(), 2u + 6u + 1u) << "the end frame after the first recording's frames";
}

// A standard error that cannot be written: a pipe whose reading end is closed
// (which raises SIGPIPE in a writer that does not ignore it), or a full device.
struct FailingStandardError {
    std::string name;
    int handle; // the writing end, the test's to close
};

std::vector<FailingStandardError> failingStandardErrors()
{
    std::vector<FailingStandardError> outputs;
    int ends[2];
    if (::pipe(ends) == 0) {
        ::close(ends[0]);
        outputs.push_back({"a closed pipe", ends[1]});
    } else {
        ADD_FAILURE() << "no pipe";
    }
    const int full = ::open("/dev/full", O_WRONLY);
    if (full >= 0)
        outputs.push_back({"/dev/full", full});
    else
        ADD_FAILURE() << "no /dev/full";
    return outputs;
}

TEST_F(ProgramsTest, AStandardErrorThatCannotBeWrittenNeverCutsTheStream)
{
    if (isWindowsProgram(SKERRIN))
        GTEST_SKIP() << "skipped: Wine's console gives a Windows program neither SIGPIPE nor a full device";
    // daplow logs a later recording's failed header check in mid-stream, and plays
    // that recording's frames all the same.
    const RecordingBuilder first = RecordingBuilder().header().frames(0, 10);
    const RecordingBuilder badHeader =
        RecordingBuilder().header(RadioHeader(), CheckValue::ZERO).frames(10, 10);
    const std::vector<std::string> arguments = {"N0CALL_C", folder.write("first", first.bytes()),
                                                folder.write("bad", badHeader.bytes())};
    constexpr size_t DATAGRAMS = 2 + 20 + 1;
    for (const FailingStandardError& output : failingStandardErrors()) {
        const std::string name = "daplow with " + output.name + " as standard error";
        ProgramOptions options = optionsOf(arguments);
        options.standardErrorHandle = output.handle;
        ProgramRun run(DAPLOW, options);
        EXPECT_EQ(run.wait(), 0) << name << ": the exit status is the stream's";
        expectNoFaultReport(run, name);
        const std::vector<Datagram> stream = receiver->receive(DATAGRAMS, WAIT_MS);
        ASSERT_EQ(stream.size(), DATAGRAMS) << name;
        EXPECT_NE(stream.back().bytes[SEQUENCE_OFFSET] & END_OF_STREAM_FLAG, 0) << name << ": no end frame";
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << name << ": more after the end frame";
        ::close(output.handle);
    }

    // Every send fails and is logged, frame after frame: the stream still keeps its
    // time to its end, and the exit status says that sends failed.
    if (!canIsolateNetwork())
        GTEST_SKIP() << "partly skipped: this machine does not let a test make a network namespace";
    for (const Program& program : programs) {
        for (const FailingStandardError& output : failingStandardErrors()) {
            const std::string name = program.name + ", every send failing, with " + output.name;
            ProgramOptions options = optionsOf(program.arguments);
            options.isolatedNetwork = true;
            options.standardErrorHandle = output.handle;
            ProgramRun run(program.path, options);
            EXPECT_EQ(run.wait(), 1) << name;
            expectNoFaultReport(run, name);
            EXPECT_GE(run.durationNs(), int64_t(program.slots) * 20 * NS_PER_MS)
                << name << ": the stream did not run to its end";
            ::close(output.handle);
        }
    }
}

class CommandLineTest : public GatewayFixture { };

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutputAndNothingIsSent)
{
    // What each program's help must name: its synopsis and every option.
    const std::vector<std::string> skerrinHelp = {
        "Usage: skerrin <repeater> -text <text> [<position>]\n",
        "       skerrin <repeater> -file <filename> [<position>]\n",
        "<position> is -position <lat,lon> [-symbol <ts>] [-comment <text>]\n",
        "  <repeater> ",
        "  -text <text> ",
        "  -file <filename> ",
        "  -position <lat,lon>",
        "  -symbol <ts> ",
        "  -comment <text> ",
        "  -h, --help ",
        "  --version ",
        "skerrin(1)"};
    const std::vector<std::string> daplowHelp = {
        "Usage: daplow [-say <text> [-language <code>]] [-o <file>] [-text <text>]\n"
        "              [-position <lat,lon> [-symbol <ts>] [-comment <text>]]\n"
        "              <repeater> <file1> [<file2> ...]\n"
        "       daplow -say <text> [options] <repeater> [<file1> ...]\n",
        "  -say <text> ",
        "  -language <code> ",
        "  -o <file> ",
        "  -text <text> ",
        "  -position <lat,lon>",
        "  -symbol <ts> ",
        "  -comment <text> ",
        "  <repeater> ",
        "  <file1> ... ",
        "  -h, --help ",
        "  --version ",
        "daplow(1)"};
    const std::vector<std::string> dsvtdumpHelp = {
        "Usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-A FILE] [-j] [-v]\n",
        "       dsvtdump -r FILE [-j | -P] [-A FILE]\n",
        "  -a ADDRESS ",
        "  -p PORT ",
        "  -c COUNT ",
        "  -w FILE ",
        "(id.dvtool, id-2.dvtool ...)", // as numberedFileName names them
        "  -A FILE ",
        "  -j ",
        "  -v ",
        "  -r FILE ",
        "  -P ",
        "  -h, --help ",
        "  --version ",
        "dsvtdump(1)"};
    struct Row {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::vector<std::string> help; // empty: the version is asked for
        std::string version;
    };
    const Row rows[] = {
        {"skerrin --help", SKERRIN, {"--help"}, skerrinHelp, ""},
        {"skerrin -h", SKERRIN, {"-h"}, skerrinHelp, ""},
        {"skerrin --help after a whole command line",
         SKERRIN,
         {"N0CALL_B", "-text", "HI", "--help"},
         skerrinHelp,
         ""},
        {"skerrin --version", SKERRIN, {"--version"}, {}, "skerrin"},
        {"skerrin --version after the repeater", SKERRIN, {"N0CALL_B", "--version"}, {}, "skerrin"},
        {"daplow --help", DAPLOW, {"--help"}, daplowHelp, ""},
        {"daplow -h", DAPLOW, {"-h"}, daplowHelp, ""},
        {"daplow --help before a recording", DAPLOW, {"--help", "announcement.dvtool"}, daplowHelp, ""},
        {"daplow --version", DAPLOW, {"--version"}, {}, "daplow"},
        {"dsvtdump --help", DSVTDUMP, {"--help"}, dsvtdumpHelp, ""},
        {"dsvtdump -h", DSVTDUMP, {"-h"}, dsvtdumpHelp, ""},
        {"dsvtdump --help after an option of listening", DSVTDUMP, {"-c", "1", "--help"}, dsvtdumpHelp, ""},
        {"dsvtdump --version", DSVTDUMP, {"--version"}, {}, "dsvtdump"},
    };
    for (const Row& row : rows) {
        // The receiver holds the gateway's port: dsvtdump could not listen there,
        // and a datagram that a sender sent would be seen.
        const RunResult result = runProgram(row.program, optionsOf(row.arguments));
        expectNoFaultReport(result, row.name);
        EXPECT_EQ(result.exitStatus, 0) << row.name;
        EXPECT_EQ(result.standardError, "") << row.name;
        if (row.help.empty()) {
            EXPECT_EQ(result.standardOutput, row.version + " " PROJECT_VERSION "\n") << row.name;
        }
        for (const std::string& part : row.help)
            EXPECT_NE(result.standardOutput.find(part), std::string::npos)
                << row.name << ": no \"" << part << "\" in\n"
                << result.standardOutput;
        EXPECT_EQ(receiver->takeQueued().size(), 0u) << row.name << ": something was sent";
    }
}

TEST(CommandLine, AHelpOrVersionThatCannotBeWrittenIsAFailure)
{
    if (isWindowsProgram(DSVTDUMP))
        GTEST_SKIP() << WINE_DECIDES_FAILED_OUTPUT;
    const std::vector<FailingOutputCase>& outputs = failingOutputs();
    struct Row {
        std::string name;
        std::string program;
        std::string programName;
        std::vector<std::string> arguments;
    };
    const std::vector<Row> rows = {
        {"skerrin --help", SKERRIN, "skerrin", {"--help"}},
        {"skerrin --version", SKERRIN, "skerrin", {"--version"}},
        {"daplow --help", DAPLOW, "daplow", {"--help"}},
        {"daplow --version", DAPLOW, "daplow", {"--version"}},
        {"dsvtdump --help", DSVTDUMP, "dsvtdump", {"--help"}},
        {"dsvtdump --version", DSVTDUMP, "dsvtdump", {"--version"}},
    };
    for (const Row& row : rows) {
        for (const FailingOutputCase& output : outputs) {
            const std::string name = row.name + " to " + output.name;
            ProgramRun run("/bin/sh", shellRunOf(row.program, row.arguments, output.output));
            run.wait();
            expectNoFaultReport(run, name);
            std::string errors = run.standardError();
            EXPECT_EQ(shellExitStatus(errors), 1) << name << ": " << errors;
            EXPECT_EQ(errors,
                      row.programName + ": unable to write to standard output: " + output.reason +
                          ", exiting\n")
                << name;
        }
        // Written whole, it is no failure.
        ProgramRun run("/bin/sh", shellRunOf(row.program, row.arguments, FailingOutput::NONE));
        run.wait();
        std::string errors = run.standardError();
        EXPECT_EQ(shellExitStatus(errors), 0) << row.name << ": " << errors;
        EXPECT_EQ(errors, "") << row.name;
    }
    // Nor is a closed standard output to a program that writes nothing to it.
    ProgramRun quiet("/bin/sh", shellRunOf(DSVTDUMP, {"-p", "0"}, FailingOutput::CLOSED));
    quiet.wait();
    std::string errors = quiet.standardError();
    EXPECT_EQ(shellExitStatus(errors), 1) << errors;
    EXPECT_EQ(errors, "dsvtdump: the port must be a number from 1 to 65535, exiting\n");
}

} // namespace

} // namespace dstar
