#include "testing/gateway_receiver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/timestamped_datagram.h"

GatewayReceiver::GatewayReceiver(uint16_t port) : socketHandle(-1)
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) {
        error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return;
    }
    enableArrivalTimes(handle);
    // Room for a long burst of datagrams: beyond the system's limit where the
    // process may (as root), up to that limit otherwise.
    const int bufferBytes = 4 << 20;
    if (::setsockopt(handle, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof bufferBytes) < 0)
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);

    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        const int cause = errno;
        error = "cannot bind 127.0.0.1 port " + std::to_string(port) + ": " + std::strerror(cause);
        if (cause == EADDRINUSE)
            error += " (is a D-STAR gateway or another receiver running on this host? "
                     "stop it before running these tests)";
        ::close(handle);
        return;
    }
    socketHandle = handle;
}

GatewayReceiver::~GatewayReceiver()
{
    if (socketHandle >= 0)
        ::close(socketHandle);
}

uint16_t GatewayReceiver::port() const
{
    sockaddr_in address;
    socklen_t length = sizeof address;
    if (::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return 0;
    return ntohs(address.sin_port);
}

bool GatewayReceiver::receive(Datagram& datagram, int timeoutMs)
{
    pollfd waiting = {socketHandle, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0)
        return false;
    sockaddr_in source;
    if (!takeDatagram(socketHandle, datagram.bytes, source, datagram.receivedNs, datagram.stampedByKernel))
        return false;
    datagram.sourcePort = ntohs(source.sin_port);
    return true;
}

std::vector<Datagram> GatewayReceiver::receive(size_t count, int timeoutMs)
{
    std::vector<Datagram> datagrams;
    Datagram datagram;
    while (datagrams.size() < count && receive(datagram, timeoutMs))
        datagrams.push_back(datagram);
    return datagrams;
}

std::vector<Datagram> GatewayReceiver::takeQueued()
{
    std::vector<Datagram> datagrams;
    Datagram datagram;
    while (receive(datagram, 0))
        datagrams.push_back(datagram);
    return datagrams;
}
