/*
 * Gives a main its start-up, argument decoding and refusal path. The wxStarted flag ties them
 * together: refuse can be called before, during or after wxWidgets runs.
 */
#include "link/program_front.h"

#include <cstdio>

#include <wx/init.h>

namespace dstar {

ProgramFront::ProgramFront(const char* program) : program(program), wxStarted(false)
{
}

bool ProgramFront::startWxWidgets()
{
    wxStarted = wxInitialize();
    if (!wxStarted)
        refuse("failed to initialise the wxWidgets library");
    return wxStarted;
}

void ProgramFront::endWxWidgets()
{
    if (wxStarted)
        wxUninitialize();
    // Clearing the flag makes a second call do nothing, as when main ends wxWidgets after a
    // refusal.
    wxStarted = false;
}

int ProgramFront::refuse(const std::string& reason)
{
    std::fprintf(stderr, "%s: %s, exiting\n", program, reason.c_str());
    endWxWidgets();
    return 1;
}

bool ProgramFront::decodeArguments(ArgumentDecoder& decoder, int argc, char** argv, int first,
                                   std::vector<wxString>& arguments, std::string& reason) const
{
    for (int i = first; i < argc; ++i) {
        wxString text;
        if (!decoder.decodeArgument(argv, i, text)) {
            // Only index 0 has a substitute, so a failure there cannot stop the program; arguments
            // decoded before a later failure stay in the vector.
            if (i > 0) {
                reason = "argument " + std::to_string(i) +
                    " is not valid text in this locale's character set or in UTF-8";
                return false;
            }
            text = program;
        }
        arguments.push_back(text);
    }
    return true;
}

} // namespace dstar
