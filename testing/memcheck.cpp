/*
 * Runs a program under valgrind by rewriting its options: valgrind becomes the program started,
 * and the real path moves into the arguments. VALGRIND_PATH, fixed at compile time, decides both
 * functions alike, so memcheckAvailable tells beforehand whether runUnderMemcheck can start
 * anything.
 */
#include "testing/memcheck.h"

#include <string>
#include <vector>

#include "testing/build_paths.h"

namespace dstar {

bool memcheckAvailable(std::string& why)
{
#ifdef VALGRIND_PATH
    why.clear();
    return true;
#else
    why = MEMCHECK_MISSING;
    return false;
#endif
}

RunResult runUnderMemcheck(const std::string& path, const ProgramOptions& options)
{
#ifdef VALGRIND_PATH
    // A copy keeps the caller's other options; the arguments are replaced, and the environment may
    // gain entries.
    ProgramOptions underMemcheck = options;
    underMemcheck.arguments = {
        "--tool=memcheck",
        "--quiet",
        "--error-exitcode=" + std::to_string(MEMCHECK_ERROR),
        "--leak-check=full",
        "--show-leak-kinds=definite",
        "--errors-for-leak-kinds=definite",
        "--track-origins=yes",
        std::string("--suppressions=") + MEMCHECK_SUPPRESSIONS,
        path,
    };
    // The program's own arguments must follow its path, since valgrind takes options before the
    // path as its own.
    underMemcheck.arguments.insert(underMemcheck.arguments.end(), options.arguments.begin(),
                                   options.arguments.end());
#ifdef VALGRIND_LIB
    // The arch's tool, started without its launcher, finds its preloads here, and
    // runs only where the launcher is named.
    underMemcheck.environment.push_back({"VALGRIND_LIB", VALGRIND_LIB});
    underMemcheck.environment.push_back({"VALGRIND_LAUNCHER", VALGRIND_LAUNCHER});
#endif
    return runProgram(VALGRIND_PATH, underMemcheck);
#else
    (void)path;
    (void)options;
    return {NOT_STARTED, "", "memcheck is not available in this build", 0};
#endif
}

} // namespace dstar
