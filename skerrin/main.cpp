// skerrin: sends a text message of up to 20 characters to a repeater of the D-STAR
// gateway on this host, as one superframe of silent voice with the message in its
// slow data.
//
//   skerrin <repeater> -text <text>
//   skerrin <repeater> -file <filename>     (the file's first line is the message)

#include <cstdio>
#include <string>
#include <vector>

#include <wx/cmdline.h>
#include <wx/convauto.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "link/argument_decoder.h"
#include "link/callsign.h"
#include "skerrin/text_sender.h"
#include "slow_data/slow_data_layout.h"

namespace {

const char USAGE[] = "invalid command line usage: skerrin <repeater> -text <text>|-file <filename>";

int refuse(const char* reason)
{
    std::fprintf(stderr, "skerrin: %s, exiting\n", reason);
    wxUninitialize();
    return 1;
}

// The first line of a text file in any encoding the library detects; false when
// the file cannot be read. The library's own message about it is held back: the
// caller reports the failure in its own words.
bool readFirstLine(const wxString& fileName, wxString& line)
{
    if (fileName.IsEmpty())
        return false; // the library would stop on an assertion
    // For a folder the library would ask for a buffer as long as the length the
    // file system gives it, which can be 2^63 bytes.
    if (wxDirExists(fileName))
        return false;
    wxTextFile file;
    {
        wxLogNull quiet;
        if (!file.Open(fileName, wxConvAuto()))
            return false;
    }
    line = file.GetLineCount() > 0 ? file.GetFirstLine() : wxString();
    file.Close();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ArgumentDecoder decoder(ArgumentDecoder::userCodeset());
    if (!wxInitialize()) {
        std::fputs("skerrin: failed to initialise the wxWidgets library, exiting\n", stderr);
        return 1;
    }

    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i) {
        wxString text;
        if (!decoder.decode(argv[i], text)) {
            if (i > 0) {
                const std::string reason = "argument " + std::to_string(i) +
                    " is not valid text in this locale's character set or in UTF-8";
                return refuse(reason.c_str());
            }
            text = "skerrin";
        }
        arguments.push_back(text.ToStdWstring());
    }
    std::vector<wchar_t*> argumentPointers;
    for (std::wstring& argument : arguments)
        argumentPointers.push_back(&argument[0]);

    wxCmdLineParser parser(argc, argumentPointers.data());
    parser.AddParam("Repeater", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("text", wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("file", wxEmptyString, wxEmptyString, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    if (parser.Parse(true) != 0) {
        wxUninitialize();
        return 1;
    }
    if (parser.GetParamCount() < 1)
        return refuse(USAGE);

    wxString text;
    wxString fileName;
    const bool textFound = parser.Found("text", &text);
    const bool fileFound = parser.Found("file", &fileName);
    if (textFound == fileFound)
        return refuse(USAGE);

    const wxString callsign = normaliseRepeater(parser.GetParam(0));
    if (fileFound) {
        decoder.useForFileName(fileName);
        if (!readFirstLine(fileName, text))
            return refuse("unable to open the file");
    }

    wxString message = text;
    message.resize(MESSAGE_LENGTH, ' ');

    TextSender sender(callsign, message);
    const bool sent = sender.run();
    wxUninitialize();
    return sent ? 0 : 1;
}
