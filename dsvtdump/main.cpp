// dsvtdump: a stand-in gateway that shows every D-STAR stream that arrives on
// the gateway's UDP port, decoded, until interrupted or after N streams; or an
// inspector of a DVTOOL recording, read as the replayer reads it.
//
//   dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-A FILE] [-j] [-v]
//   dsvtdump -r FILE [-j | -P] [-A FILE]
//   dsvtdump --help | --version

#include <cstdint>
#include <cstdio>
#include <getopt.h>
#include <string>
#include <vector>

#include "dsvtdump/inspection.h"
#include "dsvtdump/listening.h"
#include "link/program_front.h"
#include "link/program_platform.h"

using namespace dstar;

namespace {

const char USAGE[] =
    "invalid command line usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-A FILE] "
    "[-j] [-v] | -r FILE [-j | -P] [-A FILE]";
const char HELP[] = "Usage: dsvtdump [-a ADDRESS] [-p PORT] [-c COUNT] [-w FILE] [-A FILE] [-j] [-v]\n"
                    "       dsvtdump -r FILE [-j | -P] [-A FILE]\n"
                    "\n"
                    "A stand-in D-STAR gateway: listens on UDP 127.0.0.1 port 40000, as the gateway\n"
                    "does, and shows every stream that arrives, decoded, once it has ended. With -r,\n"
                    "it reads a DVTOOL recording as daplow reads it and shows the same report.\n"
                    "\n"
                    "  -a ADDRESS  listen on this IPv4 address instead of 127.0.0.1\n"
                    "  -p PORT     listen on this port instead of 40000\n"
                    "  -c COUNT    exit after COUNT streams\n"
                    "  -w FILE     write each stream as a DVTOOL recording: FILE, then FILE with\n"
                    "              -2, -3 ... before its extension (id.dvtool, id-2.dvtool ...)\n"
                    "  -A FILE     write each stream's voice as a WAV file, 8 kHz 16-bit mono:\n"
                    "              FILE, then FILE with -2, -3 ... before its extension; with -r,\n"
                    "              the recording's voice as FILE\n"
                    "  -j          one JSON object per stream per line instead of text\n"
                    "  -v          also show each datagram that is not a link packet, in hex\n"
                    "  -r FILE     read this recording instead of listening\n"
                    "  -P          with -r: instead of the report, one JSON line a voice frame: its\n"
                    "              pitch, harmonics, voicing, amplitudes, gain, bit errors corrected\n"
                    "              and what the decoder made of it\n"
                    "  -h, --help  show this help and exit\n"
                    "  --version   show the program's version and exit\n"
                    "\n"
                    "Each option at most once. Ctrl-C ends it after it has shown the streams still\n"
                    "open. More in dsvtdump(1).\n";
constexpr int VERSION_OPTION = 1; // no short option has this value
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VERSION_OPTION},
    {nullptr, 0, nullptr, 0},
};
// A whole number from low to high, in decimal digits alone; false for anything
// else (a sign, a space, nothing).
bool parseNumber(const char* text, unsigned long low, unsigned long high, unsigned long& value)
{
    uint64_t number = 0; // at most high * 10 + 9, beyond a 32-bit long
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || number > high)
            return false;
        number = number * 10 + uint64_t(*digit - '0');
    }
    if (*text == '\0' || number < low || number > high)
        return false;
    value = static_cast<unsigned long>(number);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ProgramFront front("dsvtdump");
    // A closed pipe or a full file size limit is a write that fails, and is said.
    ignoreOutputSignals();
    std::vector<std::string> words = utf8Arguments(argc, argv);
    std::vector<char*> wordPointers;
    for (std::string& word : words)
        wordPointers.push_back(&word[0]);
    wordPointers.push_back(nullptr);
    argc = int(words.size());
    argv = wordPointers.data();

    ListenOptions listen;
    unsigned long port = listen.port;
    bool json = false;
    bool parameters = false; // -P
    std::string voiceFile;   // -A
    bool voicing = false;
    std::string recording;
    bool inspecting = false; // -r was given
    bool listening = false;  // an option of listening was given
    int option;
    opterr = 0;
    std::string given; // the options seen: each may stand once
    while ((option = ::getopt_long(argc, argv, "a:p:c:jvr:w:A:Ph", LONG_OPTIONS, nullptr)) != -1) {
        listening = listening || (option != 'j' && option != 'r' && option != 'A' && option != 'P');
        if (given.find(char(option)) != std::string::npos)
            return front.refuse(USAGE);
        given += char(option);
        switch (option) {
        case 'r':
            recording = optarg;
            inspecting = true;
            break;
        case 'w':
            listen.captureFile = optarg;
            listen.capturing = true;
            break;
        case 'a':
            listen.address = optarg;
            break;
        case 'p':
            if (!parseNumber(optarg, 1, 65535, port))
                return front.refuse("the port must be a number from 1 to 65535");
            break;
        case 'c':
            if (!parseNumber(optarg, 1, 1000000000, listen.count))
                return front.refuse("the count must be a number from 1 to 1000000000");
            break;
        case 'A':
            voiceFile = optarg;
            voicing = true;
            break;
        case 'P':
            parameters = true;
            break;
        case 'j':
            json = true;
            break;
        case 'v':
            listen.verbose = true;
            break;
        case 'h':
            std::fputs(HELP, stdout);
            return 0;
        case VERSION_OPTION:
            std::puts("dsvtdump " PROJECT_VERSION);
            return 0;
        default:
            return front.refuse(USAGE);
        }
    }
    if (optind != argc || (inspecting && listening) || (parameters && (!inspecting || json)))
        return front.refuse(USAGE);
    if (voicing && listen.capturing && voiceFile == listen.captureFile)
        return front.refuse("-w and -A name the same file");
    if (voicing && inspecting && voiceFile == recording)
        return front.refuse("-r and -A name the same file");
    if (inspecting) {
        InspectOptions inspect;
        inspect.json = json;
        inspect.parameters = parameters;
        inspect.voicing = voicing;
        inspect.voiceFile = voiceFile;
        return inspectRecordingFile(recording, inspect, front);
    }
    listen.port = uint16_t(port);
    listen.json = json;
    listen.voicing = voicing;
    listen.voiceFile = voiceFile;
    return listenForStreams(listen, front);
}
