#ifndef TESTING_PROGRAM_RUN_H
#define TESTING_PROGRAM_RUN_H

#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace dstar {

// How to start a built program.
struct ProgramOptions {
    std::vector<std::string> arguments; // after the program's path, byte for byte
    // Set in the program's environment on top of the test's own.
    std::vector<std::pair<std::string, std::string>> environment;
    bool isolatedNetwork = false; // a network namespace of its own, whose loopback is down
    std::string workingFolder;    // the test's own when empty
    // A tool of this machine (sh, env, systemd-analyze): started directly, never
    // through the emulator that runs the programs of a cross build.
    bool hostTool = false;
    // A descriptor of the test's to be the program's standard error (a pipe whose
    // reading end is closed, /dev/full), which the test keeps and closes; -1 for a
    // file that standardError reads back.
    int standardErrorHandle = -1;
    // Signals it starts with ignored, as nohup (SIGHUP) or a shell's background
    // job (SIGINT) starts a program; every other one at its default action.
    std::vector<int> ignoredSignals;
};

// What the exit status is when the program could not be started as asked.
constexpr int NOT_STARTED = 126;

// In a cross build, the programs of the build (and the arch's valgrind) start
// through the emulator that the tests run under (CMAKE_CROSSCOMPILING_EMULATOR,
// a list of words put before the program's path). The environment variable
// TEST_PROGRAM_EMULATOR, words separated by ";", takes its place when set: the
// Windows tests set it to wine64. A program whose path ends in ".exe" is a
// Windows one: the CR LF that ends its lines of text is read back as LF.

// Whether the program is a Windows one (its path ends in ".exe"), run under
// Wine: a test of a fault that only Linux can make (a network namespace, a
// descriptor limit, a locale's bytes, a named pipe, memcheck) says so and skips.
bool isWindowsProgram(const std::string& path);
// Whether the built programs start through an emulator (qemu-user, Wine): a
// program's resident memory is then mostly the emulator's own.
bool programsStartThroughAnEmulator();

// One run of a built program, started at construction. Its standard output and
// error go to files that wait reads back; standard input is empty. It starts with
// no signal blocked and SIGINT, SIGTERM, SIGHUP and SIGPIPE at their default
// actions (but those it is asked to ignore), whatever the test's own are. A program still running at
// destruction is killed.
class ProgramRun {
public:
    ProgramRun(const std::string& path, const ProgramOptions& options);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t processId() const { return pid; }
    void stop();   // SIGSTOP
    void resume(); // SIGCONT
    void kill();   // SIGKILL, which wait does not count as a crash
    // The exit status; 128 + the signal number when a signal ended the program.
    // A test checks what the program reported with expectNoFaultReport
    // (testing/fault_report.h).
    int wait();
    // The signal that ended the program, after wait; 0 when it exited.
    int endSignal() const { return signalNumber; }
    const std::string& standardOutput() const { return output; }
    const std::string& standardError() const { return errors; }
    // From start to exit, after wait.
    int64_t durationNs() const { return endedNs - startedNs; }
    // CLOCK_REALTIME just before the program was started, comparable with the
    // receiver's arrival times.
    int64_t startedAtNs() const { return startedRealtimeNs; }
    // The program's processor time and peak resident memory, after wait. The
    // peak also counts the copy of the test process that fork made before exec.
    const rusage& resourceUsage() const { return usage; }

private:
    pid_t pid;
    int status;
    int signalNumber;
    std::string outputPath;
    std::string errorsPath;
    std::string output;
    std::string errors;
    int64_t startedNs;
    int64_t endedNs;
    int64_t startedRealtimeNs;
    rusage usage;
    bool windowsProgram;
    std::string programPath;
    bool errorsCaptured; // standard error went to the file that errors reads
    // Takes Wine's own error lines out of a Windows program's standard error and
    // prints them on the test's; says so when the program never started.
    void tellWhatWineSaid();
};

struct RunResult {
    int exitStatus;
    std::string standardOutput;
    std::string standardError;
    int64_t durationNs;
    int endSignal = 0; // the signal that ended the program; 0 when it exited
};

// Starts a program and waits for it.
RunResult runProgram(const std::string& path, const ProgramOptions& options);

// How a command line of sh starts a built program: the emulator's words, if any,
// and the path, each quoted for sh.
std::string shellCommandOf(const std::string& path);
// A word quoted for a command line of sh.
std::string quotedForShell(const std::string& word);

// Whether this machine lets a test give a program a network namespace of its own.
bool canIsolateNetwork();

// CLOCK_REALTIME in nanoseconds: the clock of the receiver's arrival times.
int64_t realtimeNs();
// Sleeps until CLOCK_REALTIME reads ns.
void sleepUntilRealtime(int64_t ns);

} // namespace dstar

#endif
