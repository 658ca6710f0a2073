/*
 * Reports a program's failures in one form and makes sure that lost output does not pass for
 * success. The constructor registers an exit handler; writeOutput leaves the first error number
 * and a told flag in file-wide state, from which that handler decides at exit whether to add a
 * refusal of its own. Each refusal also ends wxWidgets, so main can return its result directly.
 */
#include "link/program_front.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/init.h>

#include "link/program_platform.h"

namespace dstar {

namespace {

const char* programName = "";
bool outputFailureTold = false; // writeOutput has handed a failure to its caller
int outputError = 0;            // the reason of the first failed write, 0 for none

std::string outputFailure(int cause)
{
    return std::string("unable to write to standard output: ") + std::strerror(cause);
}

// What GNU's close_stdout does: a failure that no one told is told, and the
// status becomes 1. A descriptor closed before the start with nothing written
// to it is no failure.
void closeStandardOutput()
{
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno;
    // Read before fclose, after which the stream may no longer be used.
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 && outputError == 0 && errno != EBADF)
        outputError = errno;
    // The stream remembers that a write failed but not why, so a failure that left no error number
    // is given as EIO.
    if (outputError == 0 && failedBefore)
        outputError = EIO;
    if (outputError == 0 || outputFailureTold)
        return;
    std::fprintf(stderr, "%s: %s, exiting\n", programName, outputFailure(outputError).c_str());
    std::fflush(stderr);
    // exit must not be called again from an exit handler; _Exit sets the status at once.
    std::_Exit(1);
}

} // namespace

ProgramFront::ProgramFront(const char* program) : program(program), wxStarted(false)
{
    guardStandardStreams();
    static bool registered = false;
    programName = program;
    // A second registration would close stdout twice.
    if (!registered)
        std::atexit(closeStandardOutput);
    registered = true;
}

bool ProgramFront::writeOutput(const std::string& text, bool flush, std::string& reason)
{
    // Cleared so that a failure that sets no errno is reported as EIO, not with a stale reason.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        (!flush || std::fflush(stdout) == 0);
    if (written)
        return true;
    if (outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    outputFailureTold = true;
    reason = outputFailure(outputError);
    return false;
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
    wxStarted = false;
}

int ProgramFront::refuse(const std::string& reason)
{
    std::fprintf(stderr, "%s: %s, exiting\n", program, reason.c_str());
    endWxWidgets();
    return 1;
}

int ProgramFront::refuseWithDetail(const std::string& detail, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", program, detail.c_str());
    return refuse(reason);
}

bool ProgramFront::decodeArguments(ArgumentDecoder& decoder, int argc, char** argv, int first,
                                   std::vector<wxString>& arguments, std::string& reason) const
{
    for (int i = first; i < argc; ++i) {
        wxString text;
        if (!decoder.decodeArgument(argv, i, text)) {
            // Arguments decoded before a failure stay in the vector.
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
