#ifndef TESTING_MEMCHECK_H
#define TESTING_MEMCHECK_H

#include <string>

#include "testing/program_run.h"

// How a test runs a built program under valgrind's memcheck: an error in the
// program's use of memory, or a block definitely lost at its exit, ends it with
// MEMCHECK_ERROR, and memcheck's report is in its standard error. Known false
// reports about the system's libraries are suppressed (testing/valgrind.supp).

constexpr int MEMCHECK_ERROR = 99;

// False in a build with sanitizers, whose runtime cannot run under memcheck.
bool memcheckAvailable();

// The options that run path under memcheck with options' arguments.
ProgramOptions underMemcheck(const std::string& path, ProgramOptions options);
// valgrind's own path: what a test starts in place of the program.
std::string memcheckPath();

#endif
