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

    StreamListener listener;
    std::string error;
    if (!listener.open(address, uint16_t(port), error))
        return refuse(error);

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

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
    while (!interrupted && (count == 0 || shown < count)) {
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        if (!listener.poll(POLL_MS, finished, strays))
            return refuse("waiting for datagrams failed");
        for (const auto& stray : strays) {
            if (verbose && !json)
                std::printf("not a link packet (%zu bytes): %s\n", stray.size(), hexOf(stray).c_str());
        }
        show(finished);
    }
    if (interrupted) {
        std::vector<FinishedStream> finished;
        listener.finishAll(finished);
        show(finished);
    }
    if (!json && listener.strayCount() > 0)
        std::printf("%zu datagrams were not link packets\n", listener.strayCount());
    return 0;
}
