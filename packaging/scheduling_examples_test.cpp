// The scheduling examples of contrib/, with the programs under test in place of
// /usr/bin's, against a stand-in gateway bound to 127.0.0.1 port 40000: each
// crontab command run as cron runs it (its \% made %, through /bin/sh, in a bare
// environment), the service's ExecStart through the same shell (systemd's
// sandbox is not tried here), and the units as systemd-analyze reads them.

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "link/packet_layout.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_decoder.h"
#include "testing/build_paths.h"
#include "testing/fault_report.h"
#include "testing/gateway_fixture.h"
#include "testing/program_run.h"
#include "testing/scratch_folder.h"
#include "testing/tested_program.h"

namespace dstar {

namespace {

const std::string SKERRIN = programUnderTest(SKERRIN_PATH);
const std::string DAPLOW = programUnderTest(DAPLOW_PATH);
// The examples and man pages: those of the source and build trees, or of the
// installed tree that the programs under test are part of.
const bool INSTALLED = SKERRIN != SKERRIN_PATH;
const std::string PREFIX = SKERRIN.substr(0, SKERRIN.rfind('/')) + "/..";
const std::string CONTRIB = INSTALLED ? PREFIX + "/" INSTALL_DOCDIR "/examples" : CONTRIB_FOLDER;
const std::string MAN_PAGES = INSTALLED ? PREFIX + "/" INSTALL_MANDIR : MAN_FOLDER;
constexpr size_t TEXT_STREAM_DATAGRAMS = 2 + 21 + 1;

// The lines of a file that are neither blank nor comments.
std::vector<std::string> entriesOf(const std::string& path)
{
    std::vector<std::string> entries;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] != '#')
            entries.push_back(line);
    }
    return entries;
}

// An example's command with the programs under test in place of the installed
// ones (through the emulator in a cross build); false when it starts none of them.
bool withProgramsUnderTest(const std::string& command, std::string& result)
{
    const std::vector<std::pair<std::string, std::string>> installed = {
        {"/usr/bin/skerrin", SKERRIN},
        {"/usr/bin/daplow", DAPLOW},
    };
    for (const auto& program : installed) {
        if (command.compare(0, program.first.size() + 1, program.first + " ") == 0) {
            result = shellCommandOf(program.second) + command.substr(program.first.size());
            return true;
        }
    }
    return false;
}

// The message a skerrin command line sends: its -text in double quotes, filled
// with spaces.
std::string messageOf(const std::string& command)
{
    const std::string option = "-text \"";
    const size_t begin = command.find(option);
    if (begin == std::string::npos)
        return std::string();
    std::string message = command.substr(begin + option.size());
    message.resize(std::min(message.find('"'), message.size()));
    message.resize(20, ' ');
    return message;
}

bool isNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A crontab time field: a list of *, numbers or ranges, each with an optional step.
bool isTimeField(const std::string& field)
{
    if (field.empty() || field.back() == ',')
        return false;
    std::istringstream items(field);
    for (std::string item; std::getline(items, item, ',');) {
        const size_t slash = item.find('/');
        if (slash != std::string::npos && !isNumber(item.substr(slash + 1)))
            return false;
        const std::string range = item.substr(0, slash);
        const size_t dash = range.find('-');
        const bool valid = range == "*" || isNumber(range) ||
            (dash != std::string::npos && isNumber(range.substr(0, dash)) &&
             isNumber(range.substr(dash + 1)));
        if (!valid)
            return false;
    }
    return true;
}

// Whether a crontab command holds a % not written \%: cron would end it there.
bool hasBarePercent(const std::string& command)
{
    for (size_t at = command.find('%'); at != std::string::npos; at = command.find('%', at + 1)) {
        if (at == 0 || command[at - 1] != '\\')
            return true;
    }
    return false;
}

// The command cron runs of a crontab command without a bare %: each \% is a %.
std::string asCronRunsIt(const std::string& command)
{
    std::string run;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%')
            continue;
        run += command[i];
    }
    return run;
}

// The time of day in a line of systemd-analyze calendar's output: "13:59:00" in
// "Next elapse: Mon 2026-12-21 13:59:00 UTC"; empty when it has none.
std::string timeOfDayIn(const std::string& line)
{
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        if (word.size() == 8 && word[2] == ':' && word[5] == ':')
            return word;
    }
    return std::string();
}

class SchedulingExamplesTest : public GatewayFixture {
protected:
    // Runs a command as a scheduler would, through /bin/sh with cron's bare
    // environment, and checks that it sent message as one whole stream.
    // The examples send a text message (-text), with skerrin, or speak a text with
    // daplow -say and show a message while it is spoken.
    void expectSent(const std::string& command, const std::string& name)
    {
        const std::string message = messageOf(command);
        ASSERT_NE(message, "") << name << ": not a command with -text \"...\"";
        const bool spoken = command.find(" -say ") != std::string::npos;
        std::string runnable;
        ASSERT_TRUE(withProgramsUnderTest(command, runnable)) << name << ": starts no program of ours";
        ProgramOptions asCron =
            optionsOf({"-i", "PATH=/usr/bin:/bin", "SHELL=/bin/sh", "/bin/sh", "-c", runnable}, {});
        asCron.hostTool = true;
        const RunResult result = runProgram("/usr/bin/env", asCron);
        expectNoFaultReport(result, name);
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.standardError;
        EXPECT_EQ(result.standardError, "") << name;

        // The program has ended: its stream is here, up to its end frame.
        std::vector<Datagram> stream;
        for (Datagram datagram; receiver->receive(datagram, WAIT_MS);) {
            stream.push_back(datagram);
            if (stream.size() > 2 && datagram.bytes.size() > SEQUENCE_OFFSET &&
                (datagram.bytes[SEQUENCE_OFFSET] & END_OF_STREAM_FLAG) != 0)
                break;
        }
        if (spoken)
            ASSERT_GT(stream.size(), 2 + 2 * SUPERFRAME_LENGTH) << name << ": seconds of speech";
        else
            ASSERT_EQ(stream.size(), TEXT_STREAM_DATAGRAMS) << name;
        // Two header copies, frames 0 to 20 in order, the end frame; one stream.
        const uint16_t id = packetStreamId(stream[0].bytes.data());
        SlowDataDecoder slowData;
        for (size_t i = 0; i < stream.size(); ++i) {
            const Bytes& bytes = stream[i].bytes;
            if (i < 2) {
                EXPECT_TRUE(readHeaderPacket(bytes.data(), bytes.size())) << name << ": header copy " << i;
                EXPECT_EQ(packetStreamId(bytes.data()), id) << name << ": header copy " << i;
                continue;
            }
            const std::unique_ptr<VoiceFrame> frame = readVoicePacket(bytes.data(), bytes.size());
            ASSERT_TRUE(frame) << name << ": datagram " << i << " is not a voice packet";
            EXPECT_EQ(frame->streamId, id) << name << ": datagram " << i;
            const size_t number = (i - 2) % SUPERFRAME_LENGTH;
            if (i + 1 == stream.size()) {
                EXPECT_EQ(frame->sequence, END_OF_STREAM_FLAG | number) << name << ": the end frame";
                continue;
            }
            EXPECT_EQ(frame->sequence, number) << name << ": frame " << i - 2;
            uint8_t slow[SLOW_DATA_LENGTH];
            std::copy(frame->payload.begin() + VOICE_LENGTH, frame->payload.end(), slow);
            slowData.addFrame(uint8_t(number), slow);
        }
        ASSERT_TRUE(slowData.hasMessage()) << name;
        EXPECT_EQ(slowData.message(), message) << name;
        EXPECT_TRUE(receiver->takeQueued().empty()) << name;
    }
};

TEST_F(SchedulingExamplesTest, EveryCrontabLineSendsItsMessage)
{
    const std::vector<std::string> entries = entriesOf(CONTRIB + "/skerrin.crontab");
    ASSERT_FALSE(entries.empty()) << "no crontab line in " << CONTRIB;
    for (const std::string& entry : entries) {
        if (entry.find('=') < entry.find(' '))
            continue; // a setting, such as MAILTO=
        std::istringstream words(entry);
        for (int i = 0; i < 5; ++i) {
            std::string time;
            words >> time;
            EXPECT_TRUE(isTimeField(time)) << entry << ": time field " << i + 1 << " is " << time;
        }
        std::string command;
        std::getline(words >> std::ws, command);
        EXPECT_FALSE(hasBarePercent(command)) << entry;
        expectSent(asCronRunsIt(command), entry);
    }
}

TEST_F(SchedulingExamplesTest, EachServiceSendsItsMessage)
{
    for (const std::string unit : {"skerrin-announce.service", "daplow-say.service"}) {
        std::string command;
        for (const std::string& entry : entriesOf(CONTRIB + "/" + unit)) {
            if (entry.compare(0, 10, "ExecStart=") == 0)
                command = entry.substr(10);
        }
        ASSERT_NE(command, "") << unit << " has no ExecStart in " << CONTRIB;
        expectSent(command, unit + ": ExecStart=" + command);
    }
}

// What systemd-analyze says of the units, with the program under test in the
// service's ExecStart and its man page on the MANPATH for Documentation=.
TEST(SchedulingExamples, SystemdFindsNothingWrongWithTheUnits)
{
    if (std::string(SYSTEMD_ANALYZE_PATH).empty())
        GTEST_SKIP() << "no systemd-analyze on this machine";
    ScratchFolder folder;
    std::vector<std::string> units;
    for (const std::string name : {"skerrin-announce", "daplow-say"}) {
        std::string service;
        std::istringstream lines(readFile(CONTRIB + "/" + name + ".service"));
        for (std::string line; std::getline(lines, line);) {
            std::string command;
            if (line.compare(0, 10, "ExecStart=") == 0 && withProgramsUnderTest(line.substr(10), command))
                line = "ExecStart=" + command;
            service += line + "\n";
        }
        units.push_back(folder.write(name + ".service", service));
        units.push_back(folder.write(name + ".timer", readFile(CONTRIB + "/" + name + ".timer")));
    }
    std::vector<std::string> arguments = {"verify"};
    arguments.insert(arguments.end(), units.begin(), units.end());
    ProgramOptions verify = optionsOf(arguments, {{"MANPATH", MAN_PAGES}});
    verify.hostTool = true;
    const RunResult result = runProgram(SYSTEMD_ANALYZE_PATH, verify);
    expectNoFaultReport(result);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
}

// The timer's calendar, as systemd reads it, falls at :59 of one hour after another.
TEST(SchedulingExamples, TheTimerFallsAtMinute59OfEveryHour)
{
    if (std::string(SYSTEMD_ANALYZE_PATH).empty())
        GTEST_SKIP() << "no systemd-analyze on this machine";
    std::string calendar;
    for (const std::string& entry : entriesOf(CONTRIB + "/skerrin-announce.timer")) {
        if (entry.compare(0, 11, "OnCalendar=") == 0)
            calendar = entry.substr(11);
    }
    ASSERT_NE(calendar, "") << "the timer has no OnCalendar";
    ProgramOptions calendarOf = optionsOf({"calendar", "--iterations=3", calendar}, {{"TZ", "UTC"}});
    calendarOf.hostTool = true;
    const RunResult result = runProgram(SYSTEMD_ANALYZE_PATH, calendarOf);
    expectNoFaultReport(result);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;

    // "Next elapse: Mon 2026-12-21 13:59:00 UTC", then "Iter. #2: ..." and "Iter. #3: ...".
    std::vector<int> hours;
    std::istringstream lines(result.standardOutput);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Next elapse:") == std::string::npos && line.find("Iter. #") == std::string::npos)
            continue;
        const std::string time = timeOfDayIn(line);
        ASSERT_NE(time, "") << line;
        EXPECT_EQ(time.substr(3), "59:00") << line;
        hours.push_back(std::stoi(time.substr(0, 2)));
    }
    ASSERT_EQ(hours.size(), 3u) << result.standardOutput;
    for (size_t i = 1; i < hours.size(); ++i)
        EXPECT_EQ(hours[i], (hours[i - 1] + 1) % 24) << result.standardOutput;
}

} // namespace

} // namespace dstar
