#ifndef TESTING_TESTED_PROGRAM_H
#define TESTING_TESTED_PROGRAM_H

// Which program a test runs, and the options it is started with.

#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/test_locales.h"

namespace dstar {

// The program a test runs: the one built at builtPath or, when the environment
// variable TEST_PROGRAM_FOLDER names a folder by its absolute path (an unpacked
// package, say), the program of the same name there. A folder of Windows
// programs (TEST_PROGRAM_FOLDER=build-windows/bin, run under wine64 through
// TEST_PROGRAM_EMULATOR) gives program.exe.
std::string programUnderTest(const std::string& builtPath);

// Whether the program gets these arguments as a Linux program would: always but
// for a Windows program, to which Wine hands the command line as UTF-16 read in
// the locale's character set, so that bytes that are not UTF-8 or a command line
// in the C locale (read as ASCII) cannot reach it as given. Rows that need those
// are left out of its runs and named by the test.
bool reachesTheProgramAsGiven(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment);

// The Linux-only faults that the end-to-end tests skip for a Windows program:
// Wine's server makes the program's sockets, outside its network namespace and
// descriptor limit; Wine does not read a Linux named pipe as a file; valgrind
// cannot check a program that Wine runs; neither libfaketime nor a library that
// makes reads fail can reach a program that Wine runs; Wine's server opens the
// program's files outside a mount namespace of the test's; a Windows program's
// resident memory is mostly Wine's own.
extern const char WINE_MAKES_THE_SOCKETS[];
extern const char PRELOAD_CANNOT_REACH_WINE[];
extern const char WINE_SEES_NO_SMALL_DISK[];
extern const char WINE_READS_NO_NAMED_PIPE[];
extern const char MEMCHECK_CANNOT_RUN_WINE[];
extern const char FAKETIME_CANNOT_REACH_WINE[];
extern const char WINE_MEMORY_IS_WINES_OWN[];

// How the tests start a program: in a UTF-8 locale unless a test says otherwise.
ProgramOptions optionsOf(const std::vector<std::string>& arguments,
                         const Environment& environment = UTF8_LOCALE);

} // namespace dstar

#endif
