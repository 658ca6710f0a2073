#ifndef TESTING_SHELL_RUN_H
#define TESTING_SHELL_RUN_H

#include <string>
#include <vector>

#include "testing/program_run.h"

namespace dstar {

// Where a program's standard output goes when it cannot be written: the system's
// own faults, made by sh.
enum class FailingOutput {
    NONE,        // the runner's file
    FULL_DEVICE, // /dev/full: every write fails with ENOSPC
    CLOSED,      // no descriptor 1 at all
    CLOSED_PIPE, // a pipe whose reader has gone: EPIPE, or SIGPIPE where it is not ignored
};

// Each way standard output can fail, with the system's words for it.
struct FailingOutputCase {
    const char* name;
    FailingOutput output;
    std::string reason;
};
const std::vector<FailingOutputCase>& failingOutputs();

// Why a test of failing output skips for a Windows program.
extern const char WINE_DECIDES_FAILED_OUTPUT[];

// How sh starts a built program: shell words run before it ("ulimit -f 0"), and
// where its standard output goes. sh says the program's exit status on standard
// error as the last line ("exit status N"); a program started so is run as
// ProgramRun("/bin/sh", options).
ProgramOptions shellRunOf(const std::string& program, const std::vector<std::string>& arguments,
                          FailingOutput output, const std::string& before = "");

// The exit status that sh said, taken off the end of errors; -1 when it said none.
int shellExitStatus(std::string& errors);

} // namespace dstar

#endif
