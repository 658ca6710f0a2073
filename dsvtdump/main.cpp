// dsvtdump: a stand-in gateway that shows every D-STAR stream that arrives on
// the gateway's UDP port, decoded, until interrupted or after N streams; or an
// inspector of a DVTOOL recording, read as the replayer reads it.
//
//   dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-j] [-v]
//   dsvtdump -r FILE [-j]
//   dsvtdump --help | --version

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <getopt.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include <io.h>
#endif

#include "dsvtdump/capture_writer.h"
#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_listener.h"
#ifdef _WIN32
#include "link/windows_text.h"
#endif

using namespace dstar;

namespace {

const char USAGE[] =
    "invalid command line usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-j] [-v] | -r FILE [-j]";
const char HELP[] = "Usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-j] [-v]\n"
                    "       dsvtdump -r FILE [-j]\n"
                    "\n"
                    "A stand-in D-STAR gateway: listens on UDP 127.0.0.1 port 40000, as the gateway\n"
                    "does, and shows every stream that arrives, decoded, once it has ended. With -r,\n"
                    "it reads a DVTOOL recording as daplow reads it and shows the same report.\n"
                    "\n"
                    "  -a ADDRESS  listen on this IPv4 address instead of 127.0.0.1\n"
                    "  -p PORT     listen on this port instead of 40000\n"
                    "  -c COUNT    exit after COUNT streams\n"
                    "  -w FILE     write each stream as a DVTOOL recording (FILE, then FILE-2 ...)\n"
                    "  -j          one JSON object per stream per line instead of text\n"
                    "  -v          also show each datagram that is not a link packet, in hex\n"
                    "  -r FILE     read this recording instead of listening\n"
                    "  -h, --help  show this help and exit\n"
                    "  --version   show the program's version and exit\n"
                    "\n"
                    "Ctrl-C ends it after it has shown the streams still open. More in dsvtdump(1).\n";
constexpr int VERSION_OPTION = 1; // no short option has this value
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VERSION_OPTION},
    {nullptr, 0, nullptr, 0},
};
constexpr int POLL_MS = 100;

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

int refuse(const std::string& reason)
{
    std::fprintf(stderr, "dsvtdump: %s, exiting\n", reason.c_str());
    return 1;
}

// A whole number from low to high; false for anything else.
bool parseNumber(const char* text, unsigned long low, unsigned long high, unsigned long& value)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    if (*text == '\0' || *text == '-' || *end != '\0' || number < low || number > high)
        return false;
    value = number;
    return true;
}

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char byte[4];
    for (const uint8_t value : bytes) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", value);
        text += byte;
    }
    return text;
}

#ifdef _WIN32
// Windows hands the arguments over as UTF-16: the program takes them as UTF-8,
// and opens a file by its wide name.
std::vector<std::string> argumentsOf(int, char**)
{
    std::vector<std::string> arguments;
    for (const std::wstring& argument : wideCommandLine())
        arguments.push_back(utf8FromWide(argument));
    return arguments;
}

int openForReading(const std::string& fileName)
{
    return ::_wopen(wideFromUtf8(fileName).c_str(), _O_RDONLY | _O_BINARY);
}

bool isFileOrPipe(int handle)
{
    struct _stat64 status;
    return ::_fstat64(handle, &status) == 0 && ((status.st_mode & _S_IFREG) || (status.st_mode & _S_IFIFO));
}

void onInterruptCall(void (*handler)(int))
{
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}
#else
std::vector<std::string> argumentsOf(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

int openForReading(const std::string& fileName)
{
    return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
}

bool isFileOrPipe(int handle)
{
    struct stat status;
    return ::fstat(handle, &status) == 0 && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
}

void onInterruptCall(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#endif

// Shows what the recording holds, read a record at a time; 1 when it is not a
// regular file or a pipe, cannot be read, or is not a recording.
int inspect(const std::string& fileName, bool json)
{
    const std::string unreadable = "unable to read the file \"" + fileName + "\"";
    const int handle = openForReading(fileName);
    if (handle < 0)
        return refuse(unreadable);
    if (!isFileOrPipe(handle)) {
        ::close(handle);
        return refuse(unreadable);
    }
    bool readFailed = false;
    const auto readUpTo = [handle, &readFailed](uint8_t* buffer, size_t length) {
        size_t done = 0;
        while (done < length) {
            const ssize_t count = ::read(handle, buffer + done, length - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                readFailed = count < 0;
                break;
            }
            done += size_t(count);
        }
        return done;
    };
    const std::unique_ptr<RecordingInspection> inspection = inspectRecording(readUpTo);
    ::close(handle);
    if (readFailed)
        return refuse(unreadable);
    if (!inspection->isRecording)
        return refuse("\"" + fileName + "\" is not a DVTOOL recording");
    const std::string text =
        json ? inspectionJson(*inspection, fileName) + "\n" : inspectionText(*inspection, fileName);
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words = argumentsOf(argc, argv);
    std::vector<char*> wordPointers;
    for (std::string& word : words)
        wordPointers.push_back(&word[0]);
    wordPointers.push_back(nullptr);
    argc = int(words.size());
    argv = wordPointers.data();

    std::string address = "127.0.0.1";
    unsigned long port = 40000;
    unsigned long count = 0; // 0: until interrupted
    bool json = false;
    bool verbose = false;
    std::string recording;
    std::string capture;
    bool inspecting = false; // -r was given
    bool capturing = false;  // -w was given
    bool listening = false;  // an option of listening was given
    int option;
    opterr = 0;
    while ((option = ::getopt_long(argc, argv, "a:p:c:jvr:w:h", LONG_OPTIONS, nullptr)) != -1) {
        listening = listening || (option != 'j' && option != 'r');
        switch (option) {
        case 'r':
            recording = optarg;
            inspecting = true;
            break;
        case 'w':
            capture = optarg;
            capturing = true;
            break;
        case 'a':
            address = optarg;
            break;
        case 'p':
            if (!parseNumber(optarg, 1, 65535, port))
                return refuse("the port must be a number from 1 to 65535");
            break;
        case 'c':
            if (!parseNumber(optarg, 1, 1000000000, count))
                return refuse("the count must be a number from 1 to 1000000000");
            break;
        case 'j':
            json = true;
            break;
        case 'v':
            verbose = true;
            break;
        case 'h':
            std::fputs(HELP, stdout);
            return 0;
        case VERSION_OPTION:
            std::puts("dsvtdump " PROJECT_VERSION);
            return 0;
        default:
            return refuse(USAGE);
        }
    }
    if (optind != argc || (inspecting && listening))
        return refuse(USAGE);
    if (inspecting)
        return inspect(recording, json);

    // Before the port is bound, so that an interrupt as soon as it listens counts.
    onInterruptCall(onInterrupt);

    std::unique_ptr<CaptureWriter> writer;
    if (capturing)
        writer.reset(new CaptureWriter(capture));
    StreamListener listener(writer.get());
    std::string error;
    if (!listener.open(address, uint16_t(port), error))
        return refuse(error);
    if (verbose && !json)
        listener.keepStrays();
    std::fprintf(stderr, "dsvtdump: listening on %s port %lu\n", address.c_str(), port);

    unsigned long shown = 0;
    const auto show = [&](const std::vector<FinishedStream>& finished) {
        for (const FinishedStream& stream : finished) {
            if (count != 0 && shown == count)
                break;
            const std::string text =
                json ? reportJson(stream, capturing) + "\n" : reportText(stream, capturing);
            std::fputs(text.c_str(), stdout);
            ++shown;
        }
        // Once for all that ended together: a flood of short streams is not a
        // flood of writes.
        std::fflush(stdout);
    };
    // Takes what has arrived, waiting at most timeoutMs, and shows what has ended.
    const auto take = [&](int timeoutMs) {
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        const bool taken = listener.poll(timeoutMs, finished, strays, error);
        for (const auto& stray : strays)
            std::printf("not a link packet (%zu bytes): %s\n", stray.size(), hexOf(stray).c_str());
        show(finished);
        return taken;
    };
    bool failed = false;
    while (!interrupted && !failed && (count == 0 || shown < count))
        failed = !take(POLL_MS);
    if (interrupted && !failed) {
        // What had arrived by the interrupt, then every stream still open.
        failed = !take(0);
        std::vector<FinishedStream> finished;
        failed = failed || !listener.finishAll(finished, error);
        show(finished);
    }
    // What was received and lost, as a capture tool says it at its end.
    const ListenCounts counts = listener.counts();
    if (!json && counts.strays > 0)
        std::printf("%zu datagrams were not link packets\n", counts.strays);
    std::fflush(stdout);
    std::fputs(listenSummary(counts, StreamTable::MAX_OPEN_STREAMS).c_str(), stderr);
    if (failed)
        return refuse(error);
    return 0;
}
