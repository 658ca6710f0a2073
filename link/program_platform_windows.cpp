#include "link/program_platform.h"

#include <csignal>

#include "link/windows_text.h"

namespace dstar {

std::vector<std::string> utf8Arguments(int, char**)
{
    std::vector<std::string> arguments;
    for (const std::wstring& argument : wideCommandLine())
        arguments.push_back(utf8FromWide(argument));
    return arguments;
}

void onInterrupt(void (*handler)(int))
{
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

} // namespace dstar
