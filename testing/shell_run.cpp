/*
 * Builds the sh command line that runs a program with a failing standard output, and reads the
 * program's exit status back from standard error. The two functions share the words "exit status
 * ", so they must change together.
 */
#include "testing/shell_run.h"

#include <cstdlib>

namespace dstar {

ProgramOptions shellRunOf(const std::string& program, const std::vector<std::string>& arguments,
                          FailingOutput output, const std::string& before)
{
    std::string command = shellCommandOf(program);
    for (const std::string& argument : arguments)
        command += " " + quotedForShell(argument);
    if (output == FailingOutput::FULL_DEVICE)
        command += " >/dev/full";
    else if (output == FailingOutput::CLOSED)
        command += " >&-";
    // The braces make one group, so that a pipe takes the output of all of it.
    std::string script = "{ " + before + (before.empty() ? "" : "; ");
    if (output == FailingOutput::CLOSED_PIPE) {
        // sh writes until the reader has gone, then gives the program the default
        // action of SIGPIPE back.
        script += "trap '' PIPE; while printf x 2>/dev/null; do :; done; trap - PIPE; ";
    }
    // Standard error still works when standard output does not. The echo comes directly after the
    // program, so $? is the program's own status.
    script += command + "; echo \"exit status $?\" >&2; }";
    // true exits without reading, which leaves the pipe without a reader.
    if (output == FailingOutput::CLOSED_PIPE)
        script += " | true";
    ProgramOptions options;
    options.hostTool = true;
    options.arguments = {"-c", script};
    return options;
}

int shellExitStatus(std::string& errors)
{
    const std::string said = "exit status ";
    const size_t start = errors.rfind(said);
    // The words count only at the start of a line: "done exit status 3" gives -1.
    if (start == std::string::npos || (start > 0 && errors[start - 1] != '\n'))
        return -1;
    const int status = std::atoi(errors.c_str() + start + said.size());
    errors.erase(start);
    return status;
}

const std::vector<FailingOutputCase>& failingOutputs()
{
    static const std::vector<FailingOutputCase> cases = {
        {"a full device", FailingOutput::FULL_DEVICE, "No space left on device"},
        {"a closed standard output", FailingOutput::CLOSED, "Bad file descriptor"},
        {"a closed pipe", FailingOutput::CLOSED_PIPE, "Broken pipe"},
    };
    return cases;
}

const char WINE_DECIDES_FAILED_OUTPUT[] =
    "a Windows program's standard output passes through Wine, which decides what a failed write of it does";

} // namespace dstar
