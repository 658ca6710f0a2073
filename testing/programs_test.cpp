// What the built programs must do alike, against one stand-in gateway bound to
// 127.0.0.1 port 40000: keep their streams whole with every core busy, run clean
// under memcheck, keep streams of their own when several of each run at once, and
// answer --help and --version without sending anything.

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/packet_layout.h"
#include "testing/core_load.h"
#include "testing/memcheck.h"
#include "testing/program_run.h"
#include "testing/program_test.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"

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
};

constexpr size_t RECORDED_FRAMES = 2 * 15;

class ProgramsTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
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
             21},
            {"daplow",
             DAPLOW,
             {"N0CALL_C", folder.write("one", first.bytes()), folder.write("two", second.bytes())},
             "N0CALL C",
             2 + RECORDED_FRAMES + 1,
             RECORDED_FRAMES + 1},
        };
    }

    // The stream of a program that has ended: on loopback, its datagrams have
    // arrived by then.
    std::vector<Datagram> streamOf(const Program& program)
    {
        return receiver->receive(program.datagrams, WAIT_MS);
    }

    // The stream of one run of the program alone, without load: what the streams
    // of the other runs are held to.
    std::vector<Datagram> streamAlone(const Program& program)
    {
        EXPECT_EQ(runProgram(program.path, optionsOf(program.arguments)).exitStatus, 0) << program.name;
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

TEST_F(ProgramsTest, KeepEveryStreamWholeWhileEveryCoreIsBusy)
{
    for (const Program& program : programs) {
        const std::vector<Datagram> quiet = streamAlone(program);
        ASSERT_EQ(quiet.size(), program.datagrams) << program.name;

        RunResult result;
        {
            CoreLoad load;
            ASSERT_GT(load.threads(), 0u);
            result = runProgram(program.path, optionsOf(program.arguments));
        }
        EXPECT_EQ(result.exitStatus, 0) << program.name << ": " << result.standardError;
        const std::vector<Datagram> stream = streamOf(program);
        expectSameStreamAs(stream, quiet, program.name + " under load");
        expectNoSlotEarly(stream, program.slots, program.name + " under load");
    }
}

TEST_F(ProgramsTest, SendTheirStreamsUnderMemcheckWithoutAnError)
{
    if (!memcheckAvailable())
        GTEST_SKIP() << "skipped in the sanitizer build: its runtime cannot run under memcheck";
    for (const Program& program : programs) {
        const RunResult result = runUnderMemcheck(program.path, optionsOf(program.arguments));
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
        for (const std::unique_ptr<ProgramRun>& run : runs)
            EXPECT_EQ(run->wait(), 0) << run->standardError();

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

class CommandLineTest : public GatewayTest { };

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutputAndNothingIsSent)
{
    // What each program's help must name: its synopsis and every option.
    const std::vector<std::string> skerrinHelp = {"Usage: skerrin <repeater> -text <text>\n",
                                                  "       skerrin <repeater> -file <filename>\n",
                                                  "  <repeater> ",
                                                  "  -text <text> ",
                                                  "  -file <filename> ",
                                                  "  -h, --help ",
                                                  "  --version ",
                                                  "skerrin(1)"};
    const std::vector<std::string> daplowHelp = {"Usage: daplow <repeater> <file1> [<file2> ...]\n",
                                                 "  <repeater> ",
                                                 "  <file1> ... ",
                                                 "  -h, --help ",
                                                 "  --version ",
                                                 "daplow(1)"};
    const std::vector<std::string> dsvtdumpHelp = {
        "Usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-j] [-v]\n",
        "       dsvtdump -r FILE [-j]\n",
        "  -a ADDRESS ",
        "  -p PORT ",
        "  -c COUNT ",
        "  -w FILE ",
        "  -j ",
        "  -v ",
        "  -r FILE ",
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

} // namespace
