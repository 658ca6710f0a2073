#include "testing/memcheck.h"

#include <string>
#include <vector>

bool memcheckAvailable()
{
#ifdef VALGRIND_PATH
    return true;
#else
    return false;
#endif
}

RunResult runUnderMemcheck(const std::string& path, const ProgramOptions& options)
{
#ifdef VALGRIND_PATH
    ProgramOptions underMemcheck = options;
    underMemcheck.hostTool = true;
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
    underMemcheck.arguments.insert(underMemcheck.arguments.end(), options.arguments.begin(),
                                   options.arguments.end());
    return runProgram(VALGRIND_PATH, underMemcheck);
#else
    (void)path;
    (void)options;
    return {NOT_STARTED, "", "memcheck is not available in this build", 0};
#endif
}
