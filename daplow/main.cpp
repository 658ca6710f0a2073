// daplow: replays DVTOOL voice recordings to a repeater of the D-STAR gateway on
// this host, in the order given, as one continuous stream.
//
//   daplow [-text <text>] <repeater> <file1> <file2> ...
//   daplow --help | --version

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>

#include "daplow/recording_sequence.h"
#include "daplow/voice_sender.h"
#include "link/argument_decoder.h"
#include "link/callsign.h"
#include "link/program_front.h"
#include "link/stop_signals.h"

using namespace dstar;

namespace {

const char USAGE[] = "invalid command line usage: daplow <repeater> <file1> <file2> ...";

const char HELP[] = "Usage: daplow [-text <text>] <repeater> <file1> [<file2> ...]\n"
                    "\n"
                    "Replays DVTOOL voice recordings to a repeater of the D-STAR gateway on this\n"
                    "host, over UDP to 127.0.0.1 port 40000: in the order given, as one stream of\n"
                    "one frame every 20 ms.\n"
                    "\n"
                    "  -text <text>      lay this text message over the recorded slow data, filled\n"
                    "                    with spaces or cut to 20 characters, as skerrin sends it\n"
                    "  <repeater>        the repeater's callsign, with _ for a space (N0CALL_B)\n"
                    "  <file1> ...       DVTOOL recordings; every argument after the repeater names\n"
                    "                    a file, also one that begins with -\n"
                    "  -h, --help        show this help and exit\n"
                    "  --version         show the program's version and exit\n"
                    "\n"
                    "The exit status is 0 when every recording was played and every datagram sent.\n"
                    "More in daplow(1).\n";

} // namespace

int main(int argc, char** argv)
{
    ProgramFront front("daplow"); // first: it checks standard output at exit, the help's too
    ignoreBrokenPipes();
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
    // -text and its value, before the repeater, lay a text message over the replay.
    const bool withText = argc > 2 && std::strcmp(argv[1], "-text") == 0;
    const int repeaterArgument = withText ? 3 : 1;
    // A repeater that begins with "-" is a mistyped option (or -text given twice),
    // never a callsign.
    if (argc < repeaterArgument + 2 || argv[repeaterArgument][0] == '-')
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
    std::unique_ptr<TextOverlay> textOverlay;
    if (withText)
        textOverlay = std::make_unique<TextOverlay>(arguments[1]);
    const wxString callsign = normaliseRepeater(arguments[repeaterArgument - 1]);
    arguments.RemoveAt(0, repeaterArgument);
    const wxArrayString& fileNames = arguments; // every other argument names a recording

    RecordingSequence sequence(fileNames, &decoder);
    if (!sequence.open())
        return front.refuse("unable to open one of the files");

    bool played = false;
    {
        VoiceSender sender(callsign, sequence, std::move(textOverlay));
        catchStopSignals();
        played = sender.run();
        endByCaughtStopSignal();
        sequence.close();
        size_t unopened = 0;
        if (sequence.endedAtUnopenedFile(unopened)) {
            // The stream has ended before this file: the recordings asked for were
            // not all played.
            std::fprintf(stderr, "daplow: unable to open the file \"%s\", the stream ended before it\n",
                         argv[repeaterArgument + 1 + unopened]);
            played = false;
        }
        front.endWxWidgets();
    }
    return played ? 0 : 1;
}
