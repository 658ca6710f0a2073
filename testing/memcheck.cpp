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

std::string memcheckPath()
{
#ifdef VALGRIND_PATH
    return VALGRIND_PATH;
#else
    return "valgrind";
#endif
}

ProgramOptions underMemcheck(const std::string& path, ProgramOptions options)
{
    std::vector<std::string> arguments = {
        "--tool=memcheck",
        "--quiet",
        "--error-exitcode=" + std::to_string(MEMCHECK_ERROR),
        "--leak-check=full",
        "--show-leak-kinds=definite",
        "--errors-for-leak-kinds=definite",
        "--track-origins=yes",
#ifdef MEMCHECK_SUPPRESSIONS
        std::string("--suppressions=") + MEMCHECK_SUPPRESSIONS,
#endif
        path,
    };
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.arguments = arguments;
    return options;
}
