/*
 * Starts a program in a forked child whose output goes to temporary files, and collects what it
 * did once it has ended. The constructor prepares the argument and environment arrays, forks, and
 * returns in the parent while the child sets up its descriptors, signals, folder and network and
 * then executes the program. wait reaps the child, records status, end time and resource usage,
 * and reads the files back, so the output, end signal and duration mean something only after it.
 * The emulator's words go before the program's path both here and in the command lines made for
 * sh.
 */
#include "testing/program_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// A clock that never goes back, so that a duration is not changed when the system's time is set
// during a run.
int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string temporaryFile()
{
    // mkstemp writes the name it chose over the X's, so this must be a writable array.
    char path[] = "/tmp/program_run_XXXXXX";
    const int handle = ::mkstemp(path);
    if (handle >= 0)
        ::close(handle);
    return path;
}

std::string readAndRemove(const std::string& path)
{
    std::string text = readFile(path);
    ::unlink(path.c_str());
    return text;
}

// The test's own environment with the program's variables set on top of it.
std::vector<std::string> environmentOf(const ProgramOptions& options)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        // "LC_ALL=C" gives "LC_ALL". An entry without "=" is taken whole, since find then gives
        // npos.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited variable that the options set too is dropped here, so that the program does
        // not find two entries of one name.
        for (const auto& own : options.environment)
            replaced = replaced || own.first == name;
        if (!replaced)
            variables.push_back(entry);
    }
    for (const auto& own : options.environment)
        variables.push_back(own.first + "=" + own.second);
    return variables;
}

std::vector<std::string> splitList(const std::string& list)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < list.size()) {
        // The last word has no ";" after it: npos becomes the list's size, and start then passes
        // the end. Empty words are skipped, so "a;;b" gives "a" and "b".
        const size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            words.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The words put before a built program's path: those of TEST_PROGRAM_EMULATOR
// when set, else those of the emulator that runs the programs of a cross build,
// none in a native one.
std::vector<std::string> emulatorWords()
{
    const char* configured = std::getenv("TEST_PROGRAM_EMULATOR");
    // An empty value counts as unset, but one of only ";" gives no words and so turns off the
    // emulator of a cross build.
    if (configured != nullptr && *configured != '\0')
        return splitList(configured);
#ifdef PROGRAM_EMULATOR
    return {PROGRAM_EMULATOR};
#else
    return {};
#endif
}

} // namespace

bool programsStartThroughAnEmulator()
{
    return !emulatorWords().empty();
}

namespace {

// The null-terminated array that execve takes. It points into words, which must outlive it and
// stay unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// A network namespace alone needs privilege; the second try makes a user namespace too, in which
// an ordinary user holds it. This changes the calling process for good, so it is called only in a
// forked child.
bool leaveNetwork()
{
    return ::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
}

} // namespace

bool isWindowsProgram(const std::string& path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

// A status of -1 means that wait has not reaped the program yet. endedNs copies startedNs, which
// must stay declared before it; the duration is 0 until wait.
ProgramRun::ProgramRun(const std::string& path, const ProgramOptions& options)
    : pid(-1), status(-1), signalNumber(0), outputPath(temporaryFile()), errorsPath(temporaryFile()),
      startedNs(steadyNs()), endedNs(startedNs), startedRealtimeNs(0), usage(),
      windowsProgram(isWindowsProgram(path)), programPath(path),
      errorsCaptured(options.standardErrorHandle < 0)
{
    std::vector<std::string> words;
    if (!options.hostTool)
        words = emulatorWords();
    words.push_back(path);
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    // Both arrays are built before the fork, because the child must not allocate memory.
    const std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> variables = environmentOf(options);
    const std::vector<char*> envp = pointersTo(variables);

    std::fflush(nullptr);
    startedRealtimeNs = realtimeNs();
    pid = ::fork();
    // The parent returns at once, also with -1 when fork failed, which wait reports as
    // NOT_STARTED.
    if (pid != 0)
        return;

    // The child: only system calls from here on, since other threads of the test
    // (a core load) may have held a lock of the C library at the fork.
    const int input = ::open("/dev/null", O_RDONLY);
    // Opened without O_CREAT: the file must exist since temporaryFile, or the child ends with
    // NOT_STARTED.
    const int outputHandle = ::open(outputPath.c_str(), O_WRONLY | O_TRUNC);
    const int errorsHandle = ::open(errorsPath.c_str(), O_WRONLY | O_TRUNC);
    if (input < 0 || outputHandle < 0 || errorsHandle < 0)
        ::_exit(NOT_STARTED);
    ::dup2(input, 0);
    ::dup2(outputHandle, 1);
    ::dup2(options.standardErrorHandle >= 0 ? options.standardErrorHandle : errorsHandle, 2);
    // exec resets handlers but keeps an ignored signal ignored, so one that the test ignores must
    // be put back by hand.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signal, &byDefault, nullptr);
    // Comes after the defaults, so that a signal in both lists ends up ignored.
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    for (const int signal : options.ignoredSignals)
        ::sigaction(signal, &ignored, nullptr);
    // The mask of blocked signals outlives exec as well.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Only after dup2 has copied the wanted descriptors to 0, 1 and 2. An inherited writing end of
    // a pipe, for one, would keep its reader from ever seeing the end.
    for (int handle = 3; handle < 1024; ++handle)
        ::close(handle);
    // Done before execve, so a relative program path is looked up from the working folder.
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
        ::_exit(NOT_STARTED);
    if (options.isolatedNetwork && !leaveNetwork())
        ::_exit(NOT_STARTED);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(NOT_STARTED);
}

ProgramRun::~ProgramRun()
{
    // Only a started program that was not waited for. The check of pid matters: kill with -1 would
    // signal every process that the test may signal.
    if (pid > 0 && status < 0) {
        kill();
        wait();
    }
    ::unlink(outputPath.c_str());
    ::unlink(errorsPath.c_str());
}

void ProgramRun::stop()
{
    ::kill(pid, SIGSTOP);
}

void ProgramRun::resume()
{
    ::kill(pid, SIGCONT);
}

// Does not reap the program: wait must still follow, and gives 128 + 9 = 137 if this signal ended
// it.
void ProgramRun::kill()
{
    ::kill(pid, SIGKILL);
    ::kill(pid, SIGCONT);
}

int ProgramRun::wait()
{
    // A second call gives the saved status, without waiting for a process that is already reaped.
    if (status >= 0 || pid <= 0)
        return pid <= 0 ? NOT_STARTED : status;
    int raw = 0;
    // A signal caught by the test interrupts the wait, which then starts again.
    while (::wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) { }
    endedNs = steadyNs();
    signalNumber = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    // An exit with 3 gives 3, an end by SIGTERM 128 + 15 = 143. A program that itself exits with
    // 143 differs by its signalNumber of 0.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + signalNumber;
    output = readAndRemove(outputPath);
    errors = readAndRemove(errorsPath);
    if (windowsProgram) {
        for (std::string* text : {&output, &errors}) {
            // Erasing the CR leaves the LF at the same index, where the search goes on. Only the
            // CR right before an LF goes: "\r\r\n" becomes "\r\n".
            for (size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at))
                text->erase(at, 1);
        }
        // Needs the status, the signal and both texts, so it comes last.
        tellWhatWineSaid();
    }
    return status;
}

void ProgramRun::tellWhatWineSaid()
{
    // Wine's own errors (WINEDEBUG=err+all, as scripts/test-windows sets it)
    // are lines "err:CHANNEL:FUNCTION ...": set apart from the program's.
    std::string programErrors;
    std::string wineErrors;
    for (size_t start = 0; start < errors.size();) {
        // A last line without a newline ends at the last character: in "ab\ncd" the ends are 2 and
        // 4. The loop runs only while text is left, so size() - 1 cannot wrap.
        const size_t end = std::min(errors.find('\n', start), errors.size() - 1);
        const std::string line = errors.substr(start, end + 1 - start);
        (line.compare(0, 4, "err:") == 0 ? wineErrors : programErrors) += line;
        start = end + 1;
    }
    // Replaced before the check below, so that a run in which only Wine wrote counts as silent.
    errors = programErrors;
    if (!wineErrors.empty())
        std::fprintf(stderr, "%s, under Wine: Wine said\n%s", programPath.c_str(), wineErrors.c_str());
    // Each of the programs says why when it fails: a failure without a word is
    // Wine's, before the program ran.
    if (signalNumber == 0 && status != 0 && errorsCaptured && output.empty() && errors.empty())
        std::fprintf(stderr,
                     "%s never started: Wine ended with status %d before the program wrote anything\n",
                     programPath.c_str(), status);
}

RunResult runProgram(const std::string& path, const ProgramOptions& options)
{
    ProgramRun run(path, options);
    const int exitStatus = run.wait();
    return {exitStatus, run.standardOutput(), run.standardError(), run.durationNs(), run.endSignal()};
}

// Each quote closes the quoted text, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. An empty word becomes '', which sh still passes as an argument.
std::string quotedForShell(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellCommandOf(const std::string& path)
{
    std::string command;
    for (const std::string& word : emulatorWords())
        command += quotedForShell(word) + " ";
    return command + quotedForShell(path);
}

// Tried in a child of its own, whose exit status carries the answer, because the test itself could
// not go back to its network afterwards.
bool canIsolateNetwork()
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(leaveNetwork() ? 0 : 1);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

int64_t realtimeNs()
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        // Nothing a test measures would mean anything.
        std::fputs("CLOCK_REALTIME cannot be read\n", stderr);
        std::abort();
    }
    // Widened before the multiplication, so that the product is made in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
}

// Returns at once when ns is already past. The cast drops what is finer than a tick of
// system_clock.
void sleepUntilRealtime(int64_t ns)
{
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns))));
}

} // namespace dstar
