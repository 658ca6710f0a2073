/*
 * Converts the arguments wideCommandLine gives, leaving argc and argv unread; the empty functions
 * let callers stay free of platform checks.
 */
#include "link/program_platform.h"

#include "link/windows_text.h"

namespace dstar {

std::vector<std::string> utf8Arguments(int, char**)
{
    std::vector<std::string> arguments;
    for (const std::wstring& argument : wideCommandLine())
        arguments.push_back(utf8FromWide(argument));
    return arguments;
}

void ignoreOutputSignals()
{
}

void guardStandardStreams()
{
}

} // namespace dstar
