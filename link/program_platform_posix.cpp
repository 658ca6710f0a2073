#include "link/program_platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dstar {

std::vector<std::string> utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void ignoreOutputSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

void guardStandardStreams()
{
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // Read-only, so that a write to standard output or error fails (EBADF) as
        // it would on the closed descriptor; open gives the lowest free one.
        const int handle = ::open("/dev/null", stream == 0 ? O_WRONLY : O_RDONLY);
        if (handle >= 0 && handle != stream)
            ::close(handle);
    }
}

} // namespace dstar
