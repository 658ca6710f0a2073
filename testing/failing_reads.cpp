// A library to preload into a program (LD_PRELOAD) so that its reads of the
// socket bound to the gateway's port (not those of another socket of the
// program) fail as the kernel may make them fail: while a datagram waits on it,
// each call of recvmsg fails with the next error of FAILING_READS (errno numbers,
// separated by commas) and leaves the datagram where it is; once they are used
// up, recvmsg is itself again.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

#include "link/gateway_address.h"

namespace {

std::vector<int> failuresToCome()
{
    std::vector<int> errors;
    const char* text = std::getenv("FAILING_READS");
    while (text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long error = std::strtol(text, &end, 10);
        if (end == text)
            break;
        errors.push_back(int(error));
        text = *end == ',' ? end + 1 : end;
    }
    return errors;
}

std::atomic<size_t> failed(0);

bool boundToTheGatewayPort(int socketHandle)
{
    sockaddr_in local = {};
    socklen_t length = sizeof local;
    return ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET && local.sin_port == htons(dstar::GATEWAY_PORT);
}

} // namespace

extern "C" ssize_t recvmsg(int socketHandle, msghdr* message, int flags)
{
    using Recvmsg = ssize_t (*)(int, msghdr*, int);
    static const Recvmsg real = reinterpret_cast<Recvmsg>(::dlsym(RTLD_NEXT, "recvmsg"));
    static const std::vector<int> failures = failuresToCome();
    char byte;
    if (failed < failures.size() && boundToTheGatewayPort(socketHandle) &&
        ::recv(socketHandle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0) {
        errno = failures[failed++];
        return -1;
    }
    return real(socketHandle, message, flags);
}
