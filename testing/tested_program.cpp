/*
 * Picks the program a test starts and the options it starts with. The folder variable is read anew
 * on each call and may lead to a Windows program; for one, reachesTheProgramAsGiven tells which
 * arguments and locales can be used, and the messages give the reasons for skipping a test.
 */
#include "testing/tested_program.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "link/utf8.h"

namespace dstar {

std::string programUnderTest(const std::string& builtPath)
{
    const char* folder = std::getenv("TEST_PROGRAM_FOLDER");
    if (folder == nullptr || *folder == '\0')
        return builtPath;
    // For a path without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
    // With the folder /opt/p, build/bin/tool becomes /opt/p/tool. The .exe form is chosen only
    // when the plain file is missing and the .exe exists; with neither there, the plain path is
    // returned.
    const std::string program = std::string(folder) + "/" + builtPath.substr(builtPath.rfind('/') + 1);
    // A folder of Windows programs holds program.exe.
    return ::access(program.c_str(), F_OK) != 0 && ::access((program + ".exe").c_str(), F_OK) == 0
        ? program + ".exe"
        : program;
}

const char WINE_MAKES_THE_SOCKETS[] =
    "skipped for a Windows program: Wine's server makes its sockets, outside its network namespace and "
    "descriptor limit";
const char WINE_READS_NO_NAMED_PIPE[] =
    "skipped for a Windows program: Wine does not read a named pipe as a file";
const char WINE_MEMORY_IS_WINES_OWN[] =
    "skipped for a Windows program: its resident memory is mostly Wine's own, and Wine opens no /dev/stdin";
const char MEMCHECK_CANNOT_RUN_WINE[] =
    "skipped for Windows programs: valgrind cannot check a program under Wine";
const char PRELOAD_CANNOT_REACH_WINE[] =
    "skipped for a Windows program: a library preloaded into Linux programs cannot make the reads of a "
    "program under Wine fail";
const char WINE_SEES_NO_SMALL_DISK[] =
    "skipped for a Windows program: Wine's server opens its files, outside the mount namespace of the "
    "small disk";
const char FAKETIME_CANNOT_REACH_WINE[] =
    "skipped for Windows programs: libfaketime, preloaded into Linux programs, cannot step the clock of a "
    "program under Wine";

bool reachesTheProgramAsGiven(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment)
{
    if (!isWindowsProgram(program))
        return true;
    // The environment is compared as a whole, so only one equal to C_LOCALE is refused here; an
    // empty argument list passes all_of.
    return environment != C_LOCALE && std::all_of(arguments.begin(), arguments.end(), isUtf8);
}

ProgramOptions optionsOf(const std::vector<std::string>& arguments, const Environment& environment)
{
    ProgramOptions options;
    options.arguments = arguments;
    options.environment = environment;
    return options;
}

} // namespace dstar
