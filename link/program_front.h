#ifndef LINK_PROGRAM_FRONT_H
#define LINK_PROGRAM_FRONT_H

#include <string>
#include <vector>

#include <wx/string.h>

#include "link/argument_decoder.h"

namespace dstar {

// What the three programs' mains share: the last line of a refusal ("PROGRAM:
// REASON, exiting" on standard error, exit status 1), the start and end of
// wxWidgets, the arguments decoded into text, and standard output checked. One
// per program, made at the top of main; the program name must outlive it.
class ProgramFront {
public:
    // From now on standard output is flushed and closed as the program exits; when
    // that or an earlier write to it failed, and the program has not refused for
    // it already, the refusal "unable to write to standard output: REASON" follows
    // and the exit status is 1, whatever main returned.
    explicit ProgramFront(const char* program);
    ProgramFront(const ProgramFront&) = delete;
    ProgramFront& operator=(const ProgramFront&) = delete;

    const char* name() const { return program; }

    // Starts wxWidgets; false after the refusal "failed to initialise the
    // wxWidgets library".
    bool startWxWidgets();
    // Ends what startWxWidgets started, once; nothing when it did not start.
    void endWxWidgets();

    // Writes the refusal, ends wxWidgets if it was started, and gives 1, the
    // exit status of a refusal.
    int refuse(const std::string& reason);
    // The same after a line of detail ("PROGRAM: DETAIL"), for a refusal whose
    // last line is a fixed text that scripts look for.
    int refuseWithDetail(const std::string& detail, const std::string& reason);

    // Writes text to standard output; with flush, flushes it too. False with
    // reason ("unable to write to standard output: REASON") when either failed:
    // the caller refuses with it.
    bool writeOutput(const std::string& text, bool flush, std::string& reason);

    // The arguments of argv from first on as text, into arguments. False when one
    // is text in no character set the decoder reads, with reason saying which
    // ("argument N is not valid text ..."); the program's own path (index 0) is
    // then taken as its name instead.
    bool decodeArguments(ArgumentDecoder& decoder, int argc, char** argv, int first,
                         std::vector<wxString>& arguments, std::string& reason) const;

private:
    const char* program;
    bool wxStarted;
};

} // namespace dstar

#endif
