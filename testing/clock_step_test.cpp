// A step of the time of day in the middle of a stream (NTP setting the clock of a
// host that has no battery clock, say) changes nothing in the stream of either
// program. libfaketime moves only the program's time of day, and not its
// monotonic clock; it reads the offset from a file at every clock reading, so the
// test steps the clock by rewriting that file while the stream is under way.

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/program_run.h"
#include "testing/recording_builder.h"
#include "testing/scratch_folder.h"
#include "testing/stream_checks.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

// A step back stalls a stream paced on the time of day by the whole step (5 s, an
// hour); a step forward sends its frames early. No slot may be later than this,
// far beyond a busy machine's scheduling delays (a 20 ms limit failed once under
// load) and far below any stall a step causes.
constexpr int64_t STALL_LIMIT_NS = 250 * MS;

const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);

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

} // namespace

} // namespace dstar
