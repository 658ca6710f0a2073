/*
 * Chooses the path of the program a test runs, and packs its arguments and environment into start
 * options.
 */
#include "testing/program_under_test.h"

#include <cstdlib>

std::string programUnderTest(const std::string& builtPath)
{
    const char* folder = std::getenv("TEST_PROGRAM_FOLDER");
    if (folder == nullptr || *folder == '\0')
        return builtPath;
    // npos + 1 is 0, so a path without a slash is kept whole.
    return std::string(folder) + "/" + builtPath.substr(builtPath.rfind('/') + 1);
}

ProgramOptions optionsOf(const std::vector<std::string>& arguments, const Environment& environment)
{
    ProgramOptions options;
    options.arguments = arguments;
    options.environment = environment;
    return options;
}
