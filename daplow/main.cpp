// daplow: replays DVTOOL voice recordings to a repeater of the D-STAR gateway on
// this host, in the order given, as one continuous stream.
//
//   daplow [-text <text>] [-position <lat,lon> [-symbol <ts>] [-comment <text>]]
//          <repeater> <file1> <file2> ...
//   daplow --help | --version

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>

#include "daplow/position_overlay.h"
#include "daplow/recording_sequence.h"
#include "daplow/voice_sender.h"
#include "link/argument_decoder.h"
#include "link/callsign.h"
#include "link/program_front.h"
#include "link/program_platform.h"
#include "link/quoted_value.h"
#include "link/stop_signals.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/position.h"

using namespace dstar;

namespace {

const char USAGE[] = "invalid command line usage: daplow <repeater> <file1> <file2> ...";

const char HELP[] = "Usage: daplow [-text <text>] [-position <lat,lon> [-symbol <ts>] [-comment <text>]]\n"
                    "              <repeater> <file1> [<file2> ...]\n"
                    "\n"
                    "Replays DVTOOL voice recordings to a repeater of the D-STAR gateway on this\n"
                    "host, over UDP to 127.0.0.1 port 40000: in the order given, as one stream of\n"
                    "one frame every 20 ms.\n"
                    "\n"
                    "  -text <text>      lay this text message over the recorded slow data, filled\n"
                    "                    with spaces or cut to 20 characters, as skerrin sends it\n"
                    "  -position <lat,lon>\n"
                    "                    the station's position in decimal degrees, north and east\n"
                    "                    positive (51.5074,-0.1278), sent as a D-PRS report that\n"
                    "                    radios and APRS maps show, in turns with the text\n"
                    "  -symbol <ts>      its APRS symbol, table then code (default D&)\n"
                    "  -comment <text>   its comment, printable ASCII, at most 43 characters\n"
                    "  <repeater>        the repeater's callsign, with _ for a space (N0CALL_B)\n"
                    "  <file1> ...       DVTOOL recordings; every argument after the repeater names\n"
                    "                    a file, also one that begins with -\n"
                    "  -h, --help        show this help and exit\n"
                    "  --version         show the program's version and exit\n"
                    "\n"
                    "Each option at most once, before the repeater. The exit status is 0 when every\n"
                    "recording was played and every datagram sent. More in daplow(1).\n";

} // namespace

int main(int argc, char** argv)
{
    ProgramFront front("daplow"); // first: it checks standard output at exit, the help's too
    ignoreOutputSignals();
    // An option can stand only before the repeater: every later argument names a file.
    const char* first = argc > 1 ? argv[1] : "";
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::puts("daplow " PROJECT_VERSION);
        return 0;
    }

    ArgumentDecoder decoder(ArgumentDecoder::userCodeset());
    if (!front.startWxWidgets())
        return 1;
    // The options, each with its value and at most once, stand before the repeater.
    enum { TEXT, POSITION, SYMBOL, COMMENT, OPTION_COUNT };
    const char* const OPTIONS[OPTION_COUNT] = {"-text", "-position", "-symbol", "-comment"};
    // As skerrin's parser takes them: "-position 1,1", "-position=1,1" or "-position1,1".
    int valueArgument[OPTION_COUNT] = {};  // 0 where the option is not given
    size_t valueOffset[OPTION_COUNT] = {}; // where the value begins in that argument
    int repeaterArgument = 1;
    bool givenTwice = false;
    while (repeaterArgument < argc) {
        const char* argument = argv[repeaterArgument];
        int option = 0;
        while (option < OPTION_COUNT &&
               std::strncmp(argument, OPTIONS[option], std::strlen(OPTIONS[option])) != 0)
            ++option;
        if (option == OPTION_COUNT)
            break;
        const size_t nameLength = std::strlen(OPTIONS[option]);
        const bool valueApart = argument[nameLength] == '\0';
        if (valueApart && repeaterArgument + 1 == argc)
            break; // an option without its value, taken for the repeater
        givenTwice = givenTwice || valueArgument[option] != 0;
        valueArgument[option] = valueApart ? repeaterArgument + 1 : repeaterArgument;
        valueOffset[option] = valueApart ? 0 : nameLength + (argument[nameLength] == '=' ? 1 : 0);
        repeaterArgument += valueApart ? 2 : 1;
    }
    // A repeater that begins with "-" is a mistyped option (or one without its
    // value), never a callsign.
    if (givenTwice || argc < repeaterArgument + 2 || argv[repeaterArgument][0] == '-' ||
        ((valueArgument[SYMBOL] != 0 || valueArgument[COMMENT] != 0) && valueArgument[POSITION] == 0))
        return front.refuse(USAGE);

    std::vector<wxString> texts;
    std::string reason;
    if (!front.decodeArguments(decoder, argc, argv, 1, texts, reason))
        return front.refuse(reason);
    wxArrayString arguments;
    for (const wxString& text : texts)
        arguments.Add(text);
    if (namesNoRepeater(arguments[repeaterArgument - 1]))
        return front.refuse(USAGE);
    const auto valueOf = [&](int option) {
        return arguments[valueArgument[option] - 1].Mid(valueOffset[option]);
    };
    std::unique_ptr<TextOverlay> textOverlay;
    if (valueArgument[TEXT] != 0)
        textOverlay = std::make_unique<TextOverlay>(valueOf(TEXT));
    std::unique_ptr<PositionOverlay> positionOverlay;
    if (valueArgument[POSITION] != 0) {
        StationPosition station;
        if (!parsePosition(valueOf(POSITION), station.position, reason) ||
            (valueArgument[SYMBOL] != 0 && !parseSymbol(valueOf(SYMBOL), station.symbol, reason)) ||
            (valueArgument[COMMENT] != 0 && !parseComment(valueOf(COMMENT), station.comment, reason)))
            return front.refuse(reason);
        positionOverlay = std::make_unique<PositionOverlay>(station, std::move(textOverlay));
    }
    const wxString callsign = normaliseRepeater(arguments[repeaterArgument - 1]);
    arguments.RemoveAt(0, repeaterArgument);
    const wxArrayString& fileNames = arguments; // every other argument names a recording

    RecordingSequence sequence(fileNames, &decoder);
    const char* const firstFile = argv[repeaterArgument + 1];
    if (!sequence.open()) {
        // Every argument after the repeater names a file, also one that looks like an option.
        return front.refuse("unable to open the file " + quotedValue(fileNames[0]) + ": " +
                            sequence.openFailure() +
                            (firstFile[0] == '-' ? " (options stand before the repeater)" : ""));
    }
    // The position goes out under the recording's my call as it is sent.
    const StreamHeader* firstHeader = sequence.firstHeader();
    if (positionOverlay && firstHeader != nullptr && !isDprsSource(firstHeader->myCall, reason))
        return front.refuse("my call " + quotedCallsign(firstHeader->myCall) + " of " +
                            quotedValue(fileNames[0]) + " cannot be the position's source: " + reason);

    bool played = false;
    {
        VoiceSender sender(callsign, sequence, std::move(textOverlay), std::move(positionOverlay));
        catchStopSignals();
        played = sender.run();
        endByCaughtStopSignal();
        sequence.close();
        const PositionOverlay* position = sender.position();
        if (position != nullptr && position->started() && !position->sentenceSent()) {
            // Never in silence: a cron job must learn that the position did not go out.
            const std::string line = "daplow: the position was not sent whole: a stream needs " +
                std::to_string(position->framesNeeded()) + " frames for it (" +
                std::to_string(position->framesNeeded() / SUPERFRAME_LENGTH) +
                " whole superframes numbered 0 to 20), and this one held " +
                std::to_string(position->framesLaidOver()) + "\n";
            std::fputs(line.c_str(), stderr);
            played = false;
        }
        size_t unopened = 0;
        if (sequence.endedAtUnopenedFile(unopened)) {
            // The stream has ended before this file: the recordings asked for were
            // not all played.
            std::fprintf(stderr, "daplow: unable to open the file \"%s\": %s; the stream ended before it\n",
                         argv[repeaterArgument + 1 + unopened], sequence.openFailure().c_str());
            played = false;
        }
        size_t stalled = 0;
        if (sequence.endedAtStalledFile(stalled)) {
            // Ended, rather than left to the gateway's timeout: the rest would reach
            // it as a stream without a header.
            std::fprintf(stderr,
                         "daplow: the file \"%s\" gave no frame for %d ms; the stream was ended there, "
                         "with its end frame\n",
                         argv[repeaterArgument + 1 + stalled], int(RecordingSequence::STALL_LIMIT_MS));
            played = false;
        }
        front.endWxWidgets();
    }
    return played ? 0 : 1;
}
