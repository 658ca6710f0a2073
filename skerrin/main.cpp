// skerrin: sends a text message of up to 20 characters to a repeater of the D-STAR
// gateway on this host, as one superframe of silent voice with the message in its
// slow data.
//
//   skerrin <repeater> -text <text>
//   skerrin <repeater> -file <filename>     (the file's first line is the message)
//   either with -position <lat,lon> [-symbol <ts>] [-comment <text>]
//   skerrin --help | --version

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/cmdline.h>

#include "link/argument_decoder.h"
#include "link/callsign.h"
#include "link/program_front.h"
#include "link/program_platform.h"
#include "link/stop_signals.h"
#include "skerrin/message_file.h"
#include "skerrin/text_sender.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/position.h"

using namespace dstar;

namespace {

// The tests compare this text word for word, with "skerrin: " before it and ", exiting" after it,
// so a change here must be made in USAGE_LINE of the tests too.
const char USAGE[] = "invalid command line usage: skerrin <repeater> -text <text>|-file <filename>";

const char HELP[] = "Usage: skerrin <repeater> -text <text> [<position>]\n"
                    "       skerrin <repeater> -file <filename> [<position>]\n"
                    "where <position> is -position <lat,lon> [-symbol <ts>] [-comment <text>]\n"
                    "\n"
                    "Sends a text message of up to 20 characters to a repeater of the D-STAR gateway\n"
                    "on this host, over UDP to 127.0.0.1 port 40000: one superframe of silent voice\n"
                    "whose slow data carries the message, which radios show on their display (and\n"
                    "with -position, more superframes that say where the station is).\n"
                    "\n"
                    "  <repeater>        the repeater's callsign, with _ for a space (N0CALL_B)\n"
                    "  -text <text>      the message, filled with spaces or cut to 20 characters\n"
                    "  -file <filename>  the message is the first line of this text file\n"
                    "  -position <lat,lon>\n"
                    "                    the station's position in decimal degrees, north and east\n"
                    "                    positive (51.5074,-0.1278), sent as a D-PRS report that\n"
                    "                    radios and APRS maps show\n"
                    "  -symbol <ts>      its APRS symbol, table then code (default D&)\n"
                    "  -comment <text>   its comment, printable ASCII, at most 43 characters\n"
                    "  -h, --help        show this help and exit\n"
                    "  --version         show the program's version and exit\n"
                    "\n"
                    "Exactly one of -text and -file; -symbol and -comment only with -position, each\n"
                    "option at most once but -text. The exit status is 0 when every datagram of the\n"
                    "stream was sent. More in skerrin(1).\n";

// Names without their hyphen. The list must agree with the options that main declares to the
// parser: one missing here would have its value searched by asksFor, so that a value such as
// --help printed the help instead of being used.
const char* const VALUE_OPTIONS[] = {"text", "file", "position", "symbol", "comment"};

// Compares the whole argument, so "-text" matches while "--text" and "-textual" do not. An empty
// argument fails on its first character, before argument + 1 is looked at.
bool takesAValue(const char* argument)
{
    for (const char* option : VALUE_OPTIONS)
        if (argument[0] == '-' && std::strcmp(argument + 1, option) == 0)
            return true;
    return false;
}

// Whether the command line asks for the help or the version, where an option may
// stand: not as the value of an option, nor after "--".
bool asksFor(int argc, char** argv, const char* name, const char* shortName)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // Steps over the option's value, so "-text --help" sends the message "--help". When the
        // value is missing at the end of the line, i passes argc and the loop ends; the parser
        // reports that mistake later.
        if (takesAValue(argv[i]))
            ++i;
        else if (std::strcmp(argv[i], name) == 0 ||
                 (shortName != nullptr && std::strcmp(argv[i], shortName) == 0))
            return true;
    }
    return false;
}

} // namespace

// Goes from the cheap checks to the costly ones: help and version, decoding, parsing, the rules
// between options, the position, the repeater, and the message file last. Each refusal returns
// before TextSender runs, so a refused command line sends no datagram.
int main(int argc, char** argv)
{
    ProgramFront front("skerrin"); // first: it checks standard output at exit, the help's too
    ignoreOutputSignals();
    // Help and version are answered from the raw bytes of argv, before any decoding, so they work
    // even when another argument is not valid text.
    if (asksFor(argc, argv, "--help", "-h")) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (asksFor(argc, argv, "--version", nullptr)) {
        std::puts("skerrin " PROJECT_VERSION);
        return 0;
    }

    ArgumentDecoder decoder(ArgumentDecoder::userCodeset());
    if (!front.startWxWidgets())
        return 1;

    std::vector<wxString> texts;
    std::string reason;
    if (!front.decodeArguments(decoder, argc, argv, 0, texts, reason))
        return front.refuse(reason);
    // Owns the characters that argumentPointers points into. It must be filled completely before
    // the first pointer is taken, since a growing vector moves its strings and a short string's
    // characters move with it.
    std::vector<std::wstring> arguments;
    for (const wxString& text : texts)
        arguments.push_back(text.ToStdWstring());
    std::vector<wchar_t*> argumentPointers;
    // The address of the first character exists for an empty argument too: it is that of the
    // terminator. The parser below is given argc, so there must be one pointer for each argument
    // of argv.
    for (std::wstring& argument : arguments)
        argumentPointers.push_back(&argument[0]);

    wxCmdLineParser parser(argc, argumentPointers.data());
    // Declared optional, like -text and -file, so that leaving it out passes the parser and is
    // refused below with this program's own usage line.
    parser.AddParam("Repeater", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("text", wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("file", wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    for (const char* option : {"position", "symbol", "comment"})
        parser.AddOption(option, wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING,
                         wxCMD_LINE_PARAM_OPTIONAL);
    // The parser has already reported what it rejected, such as an undeclared option, so nothing
    // is added to its message.
    if (parser.Parse(true) != 0) {
        front.endWxWidgets();
        return 1;
    }
    // A repeater that begins with "-" (after "--", or "-" alone) is a mistyped
    // option, never a callsign; nor is one of blanks.
    if (parser.GetParamCount() < 1 || parser.GetParam(0).StartsWith("-") ||
        namesNoRepeater(parser.GetParam(0)))
        return front.refuse(USAGE);

    wxString text;
    wxString fileName;
    const bool textFound = parser.Found("text", &text);
    const bool fileFound = parser.Found("file", &fileName);
    // Equal means both or neither, and both cases are refused. An option with an empty value still
    // counts as found: -text "" sends 20 spaces.
    if (textFound == fileFound)
        return front.refuse(USAGE);
    wxString positionText;
    wxString symbolText;
    wxString commentText;
    const bool positionFound = parser.Found("position", &positionText);
    const bool symbolFound = parser.Found("symbol", &symbolText);
    const bool commentFound = parser.Found("comment", &commentText);
    if ((symbolFound || commentFound) && !positionFound)
        return front.refuse(USAGE);
    // Every option but -text given twice is refused; of -text the last value counts.
    for (const char* option : {"file", "position", "symbol", "comment"}) {
        // Found gives one value however often an option was given, so repeats are counted among
        // the parsed arguments: "-file a -file b" gives 2 and is refused.
        int given = 0;
        for (const wxCmdLineArg& argument : parser.GetArguments())
            if (argument.GetKind() == wxCMD_LINE_OPTION &&
                std::strcmp(argument.GetShortName().utf8_str(), option) == 0)
                ++given;
        if (given > 1)
            return front.refuse(USAGE);
    }
    // Stays null without -position, and TextSender is then given no position at all.
    std::unique_ptr<StationPosition> station;
    if (positionFound) {
        station = std::make_unique<StationPosition>();
        // Stops at the first part that fails, so reason belongs to that part. Without -symbol or
        // -comment the values that StationPosition was built with stay.
        if (!parsePosition(positionText, station->position, reason) ||
            (symbolFound && !parseSymbol(symbolText, station->symbol, reason)) ||
            (commentFound && !parseComment(commentText, station->comment, reason)))
            return front.refuse(reason);
    }

    const wxString callsign = normaliseRepeater(parser.GetParam(0));
    // The position goes out under the header's my call, the repeater's callsign.
    std::array<uint8_t, CALLSIGN_LENGTH> myCall;
    fillCallsignField(myCall, callsign);
    // Checked only with a position: "N0:A>B_B" is accepted as a repeater for a text alone, but its
    // colon cannot stand in a position's source.
    if (station && !isDprsSource(myCall, reason))
        return front.refuse("the repeater's callsign " + quotedCallsign(myCall) +
                            " cannot be the position's source: " + reason);
    // With -text the message is already in text; here the file's first line fills it. A file that
    // could not be opened gives two lines of error, the detail and then the fixed line, while a
    // control character gives one.
    if (fileFound) {
        decoder.useForFileName(fileName);
        wxString fileReason;
        bool unopened = false;
        if (!readMessageFile(fileName, text, fileReason, unopened))
            return unopened
                ? front.refuseWithDetail(std::string(fileReason.mb_str()), "unable to open the file")
                : front.refuse(std::string(fileReason.mb_str()));
    }

    // The position moves into the sender, so station is null from here on.
    TextSender sender(callsign, text, std::move(station));
    catchStopSignals();
    const bool sent = sender.run();
    endByCaughtStopSignal();
    front.endWxWidgets();
    return sent ? 0 : 1;
}
