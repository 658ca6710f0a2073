// daplow: plays DVTOOL voice recordings and audio files to a repeater of the
// D-STAR gateway on this host, in the order given, as one continuous stream, or
// writes that stream as a recording.
//
//   daplow [-say <text> [-language <code>]] [-o <file>] [-text <text>]
//          [-position <lat,lon> [-symbol <ts>] [-comment <text>]] <repeater> [<file1> <file2> ...]
//   daplow --help | --version

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>

#include "daplow/input_sequence.h"
#include "daplow/play_report.h"
#include "daplow/position_overlay.h"
#include "daplow/recording_output.h"
#include "daplow/usage.h"
#include "daplow/voice_sender.h"
#include "link/argument_decoder.h"
#include "link/callsign.h"
#include "link/program_front.h"
#include "link/program_platform.h"
#include "link/quoted_value.h"
#include "link/stop_signals.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/position.h"
#include "speech/speech_synthesis.h"

using namespace dstar;

int main(int argc, char** argv)
{
    ProgramFront front("daplow"); // first: it checks standard output at exit, the help's too
    ignoreOutputSignals();
    // An option can stand only before the repeater: every later argument names a file.
    const char* first = argc > 1 ? argv[1] : "";
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(DAPLOW_HELP, stdout);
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
    enum { TEXT, POSITION, SYMBOL, COMMENT, OUTPUT, SAY, LANGUAGE, OPTION_COUNT };
    const char* const OPTIONS[OPTION_COUNT] = {"-text", "-position", "-symbol",  "-comment",
                                               "-o",    "-say",      "-language"};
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
    // With -say the files may be none.
    const int leastArguments = valueArgument[SAY] != 0 ? 1 : 2;
    if (givenTwice || argc < repeaterArgument + leastArguments || argv[repeaterArgument][0] == '-' ||
        ((valueArgument[SYMBOL] != 0 || valueArgument[COMMENT] != 0) && valueArgument[POSITION] == 0) ||
        (valueArgument[LANGUAGE] != 0 && valueArgument[SAY] == 0))
        return front.refuse(DAPLOW_USAGE);

    std::vector<wxString> texts;
    std::string reason;
    if (!front.decodeArguments(decoder, argc, argv, 1, texts, reason))
        return front.refuse(reason);
    wxArrayString arguments;
    for (const wxString& text : texts)
        arguments.Add(text);
    if (namesNoRepeater(arguments[repeaterArgument - 1]))
        return front.refuse(DAPLOW_USAGE);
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
    // The text to say is checked, and its engine started, before anything is made.
    std::unique_ptr<SpeechSynthesis> spoken;
    if (valueArgument[SAY] != 0) {
        const std::string language = valueArgument[LANGUAGE] != 0 ? std::string(valueOf(LANGUAGE).utf8_str())
                                                                  : std::string(DEFAULT_LANGUAGE);
        spoken = SpeechSynthesis::open(std::string(valueOf(SAY).utf8_str()), language, reason);
        if (!spoken)
            return front.refuse(reason);
    }
    std::unique_ptr<RecordingOutput> output;
    if (valueArgument[OUTPUT] != 0)
        output = std::make_unique<RecordingOutput>(
            valueOf(OUTPUT), argv[valueArgument[OUTPUT]] + valueOffset[OUTPUT], callsign, &decoder);
    arguments.RemoveAt(0, repeaterArgument);
    const wxArrayString& fileNames = arguments; // every other argument names a file to play

    // What cannot be written is said before anything is read or encoded. From the
    // moment the file is made, a stop signal is held until it has been removed.
    std::string error;
    if (output) {
        catchStopSignals();
        if (!output->open(error)) {
            output.reset();
            endByCaughtStopSignal();
            return front.refuse(error);
        }
    }
    InputSequence sequence(fileNames, callsign, &decoder);
    if (spoken)
        sequence.speakFirst(std::move(spoken));
    InputFailure failure;
    if (!sequence.open(failure)) {
        output.reset();
        endByCaughtStopSignal();
        // Every argument after the repeater names a file, also one that looks like an option.
        return front.refuseWithDetail(
            refusalOf(failure, fileNames, argv[repeaterArgument + 1 + failure.index][0] == '-'),
            "unable to open one of the files");
    }
    // The position goes out under the recording's my call as it is sent.
    const StreamHeader* firstHeader = sequence.firstHeader();
    if (positionOverlay && firstHeader != nullptr && !isDprsSource(firstHeader->myCall, reason)) {
        output.reset();
        endByCaughtStopSignal();
        return front.refuse("my call " + quotedCallsign(firstHeader->myCall) + " of " +
                            quotedValue(fileNames[0]) + " cannot be the position's source: " + reason);
    }

    bool played = false;
    {
        VoiceSender sender(callsign, sequence, std::move(textOverlay), std::move(positionOverlay));
        catchStopSignals();
        if (output)
            played = output->run([&sender] { return sender.startStream(); },
                                 [&sender] { return sender.nextFrame(); }, error);
        else
            played = sender.run();
        sequence.close();
        if (caughtStopSignal() != 0) {
            output.reset(); // removed before the program dies of the signal
            endByCaughtStopSignal();
        }
        const PositionOverlay* position = sender.position();
        const bool positionDropped = position != nullptr && position->started() && !position->sentenceSent();
        if (sequence.endedEarly(failure)) {
            // The stream has ended before this file, or in it: the files asked for
            // were not all played.
            std::fprintf(stderr, "daplow: %s\n", earlyEndOf(failure, fileNames).c_str());
            played = false;
        }
        if (positionDropped) {
            // Never in silence: a cron job must learn that the position did not go out.
            std::fprintf(stderr, "daplow: %s\n",
                         positionShortfallOf(position->framesNeeded(), position->framesLaidOver()).c_str());
            played = false;
        }
        if (played && output)
            played = output->finish(error);
        if (!error.empty())
            std::fprintf(stderr, "daplow: %s\n", error.c_str());
        output.reset(); // a recording not finished is removed
        front.endWxWidgets();
    }
    return played ? 0 : 1;
}
