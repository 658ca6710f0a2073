#ifndef TESTING_PROGRAM_TEST_H
#define TESTING_PROGRAM_TEST_H

// What the end-to-end tests of the programs share: how a program is started, the
// stand-in gateway each test binds, and a pipe to feed a program its input slowly.

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/gateway_receiver.h"
#include "testing/program_run.h"

class ScratchFolder;

using Environment = std::vector<std::pair<std::string, std::string>>;

extern const Environment UTF8_LOCALE;
extern const Environment C_LOCALE;

// How long the receiver waits for a datagram that is due: far beyond any frame period.
constexpr int WAIT_MS = 3000;

// The program a test runs: the one built at builtPath or, when the environment
// variable TEST_PROGRAM_FOLDER names a folder by its absolute path (an unpacked
// package, say), the program of the same name there.
// A folder of Windows programs (TEST_PROGRAM_FOLDER=build-windows/bin, run under
// wine64 through TEST_PROGRAM_EMULATOR) gives program.exe.
std::string programUnderTest(const std::string& builtPath);

// Whether the program is a Windows one, run under Wine: a test of a fault that only
// Linux can make (a network namespace, a descriptor limit, a locale's bytes, a
// stopped process, memcheck) says so and skips.
bool isWindowsProgram(const std::string& path);

// Whether the program gets these arguments as a Linux program would: always but
// for a Windows program, to which Wine hands the command line as UTF-16 read in
// the locale's character set, so that bytes that are not UTF-8 or a command line
// in the C locale (read as ASCII) cannot reach it as given. Rows that need those
// are left out of its runs and named by the test.
bool reachesTheProgramAsGiven(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment);

// The Linux-only faults that the end-to-end tests skip for a Windows program:
// Wine's server makes the program's sockets, outside its network namespace and
// descriptor limit; Wine does not read a Linux named pipe as a file; valgrind
// cannot check a program that Wine runs.
extern const char WINE_MAKES_THE_SOCKETS[];
extern const char WINE_READS_NO_NAMED_PIPE[];
extern const char MEMCHECK_CANNOT_RUN_WINE[];

// How the tests start a program: in a UTF-8 locale unless a test says otherwise.
ProgramOptions optionsOf(const std::vector<std::string>& arguments,
                         const Environment& environment = UTF8_LOCALE);

// Builds a locale ("en_US" with the character map "ISO-8859-1") into folder with
// localedef and gives the environment that selects it; false when this machine
// cannot build it.
bool buildLocale(const ScratchFolder& folder, const std::string& locale, const std::string& charmap,
                 Environment& environment);

// A test that watches what a program sends: binds the gateway's port first, and
// fails with a clear message when something else holds it.
class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Checks that a program that has ended refused to run: exit status 1, exactly
    // standardError, and nothing sent.
    void expectRefused(const RunResult& result, const std::string& standardError, const std::string& name);

    std::unique_ptr<GatewayReceiver> receiver;
};

// The datagrams of programs run at the same time, one stream per sender (told
// apart by the port they came from), each in order of arrival.
std::map<uint16_t, std::vector<Datagram>> streamsBySender(const std::vector<Datagram>& datagrams);

// Checks that the datagrams of programs run at the same time form streams streams of
// datagramsEach datagrams, one per sender, each with one stream identifier and no
// two with the same. Gives their identifiers.
std::set<uint16_t> expectStreamsOfTheirOwn(const std::vector<Datagram>& datagrams, size_t streams,
                                           size_t datagramsEach);

// A named pipe in place of an input file, so that a test decides when the program
// gets each part of its input, and can act on it while it waits there.
class PipeFile {
public:
    explicit PipeFile(const std::string& path);
    ~PipeFile();
    PipeFile(const PipeFile&) = delete;
    PipeFile& operator=(const PipeFile&) = delete;

    const std::string& path() const { return pipePath; }
    // Waits at most timeoutMs for the program to open the pipe for reading.
    bool waitForReader(int timeoutMs);
    bool write(const std::string& bytes);
    bool write(const Bytes& bytes);
    // The program then reads the end of its file.
    void close();

private:
    std::string pipePath;
    int handle;
};

#endif
