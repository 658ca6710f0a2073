#ifndef TESTING_MEMCHECK_H
#define TESTING_MEMCHECK_H

#include <string>

#include "testing/program_run.h"

namespace dstar {

// Runs a built program under valgrind's memcheck. An error in the program's use of
// memory, or a block definitely lost at its exit, ends it with MEMCHECK_ERROR and
// leaves memcheck's report in its standard error; when all is well, memcheck says
// nothing. Known false reports about the system's libraries are suppressed
// (testing/valgrind.supp).

constexpr int MEMCHECK_ERROR = 99;

// False, with the reason in why, where memcheck cannot run: in a build with
// sanitizers, whose runtime cannot run under it, or in a cross build without the
// arch's valgrind, or one whose emulator cannot run valgrind.
bool memcheckAvailable(std::string& why);

RunResult runUnderMemcheck(const std::string& path, const ProgramOptions& options);

} // namespace dstar

#endif
