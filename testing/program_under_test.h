#ifndef TESTING_PROGRAM_UNDER_TEST_H
#define TESTING_PROGRAM_UNDER_TEST_H

// Which program a test runs, and the options it is started with.

#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/test_locales.h"

// The program a test runs: the one built at builtPath or, when the environment
// variable TEST_PROGRAM_FOLDER names a folder by its absolute path (an unpacked
// package, say), the program of the same name there.
std::string programUnderTest(const std::string& builtPath);

// How the tests start a program: in a UTF-8 locale unless a test says otherwise.
ProgramOptions optionsOf(const std::vector<std::string>& arguments,
                         const Environment& environment = UTF8_LOCALE);

#endif
