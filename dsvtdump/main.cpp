// dsvtdump: a stand-in gateway that shows every D-STAR stream that arrives on
// the gateway's UDP port, decoded, until interrupted or after N streams.
//
//   dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-j] [-v]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "dsvtdump/report_format.h"
#include "dsvtdump/stream_listener.h"

namespace {

const char USAGE[] = "invalid command line usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-j] [-v]";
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

} // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    unsigned long port = 40000;
    unsigned long count = 0; // 0: until interrupted
    bool json = false;
    bool verbose = false;
    int option;
    opterr = 0;
    while ((option = ::getopt(argc, argv, "a:p:c:jv")) != -1) {
        switch (option) {
        case 'a':
            address = optarg;
            break;
        case 'p':
            if (!parseNumber(optarg, 1, 65535, port))
                return refuse("the port must be a number from 1 to 65535");
            break;
        case 'c':
            if (!parseNumber(optarg, 1, 1000000000, count))
                return refuse("the count must be a number from 1");
            break;
        case 'j':
            json = true;
            break;
        case 'v':
            verbose = true;
            break;
        default:
            return refuse(USAGE);
        }
    }
    if (optind != argc)
        return refuse(USAGE);

    // Before the port is bound, so that an interrupt as soon as it listens counts.
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    StreamListener listener;
    std::string error;
    if (!listener.open(address, uint16_t(port), error))
        return refuse(error);

    unsigned long shown = 0;
    const auto show = [&](const std::vector<FinishedStream>& finished) {
        for (const FinishedStream& stream : finished) {
            if (count != 0 && shown == count)
                return;
            const std::string text = json ? reportJson(*stream.report, stream.source) + "\n"
                                          : reportText(*stream.report, stream.source);
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
            ++shown;
        }
    };
    // Takes what has arrived, waiting at most timeoutMs, and shows what has ended.
    const auto take = [&](int timeoutMs) {
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        if (!listener.poll(timeoutMs, finished, strays))
            return false;
        for (const auto& stray : strays) {
            if (verbose && !json)
                std::printf("not a link packet (%zu bytes): %s\n", stray.size(), hexOf(stray).c_str());
        }
        show(finished);
        return true;
    };
    while (!interrupted && (count == 0 || shown < count)) {
        if (!take(POLL_MS))
            return refuse("waiting for datagrams failed");
    }
    if (interrupted) {
        // What had arrived by the interrupt, then every stream still open.
        take(0);
        std::vector<FinishedStream> finished;
        listener.finishAll(finished);
        show(finished);
    }
    if (!json && listener.strayCount() > 0)
        std::printf("%zu datagrams were not link packets\n", listener.strayCount());
    return 0;
}
