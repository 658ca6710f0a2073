#include "testing/gateway_receiver.h"

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "link/timestamped_datagram.h"

namespace dstar {

namespace {

#ifdef _WIN32
// Winsock: started by each receiver and cleaned up with it.
using socklen_t = int;
constexpr int SO_RCVBUFFORCE = SO_RCVBUF;

void startSockets()
{
    WSADATA library;
    ::WSAStartup(0x0202, &library);
}

void stopSockets()
{
    ::WSACleanup();
}

void closeSocket(int handle)
{
    ::closesocket(static_cast<SOCKET>(handle));
}

bool waitForDatagram(int handle, int timeoutMs)
{
    WSAPOLLFD waiting = {static_cast<SOCKET>(handle), POLLRDNORM, 0};
    return ::WSAPoll(&waiting, 1, timeoutMs) > 0;
}
#else
void startSockets()
{
}

void stopSockets()
{
}

void closeSocket(int handle)
{
    ::close(handle);
}

bool waitForDatagram(int handle, int timeoutMs)
{
    pollfd waiting = {handle, POLLIN, 0};
    return ::poll(&waiting, 1, timeoutMs) > 0;
}
#endif

} // namespace

GatewayReceiver::GatewayReceiver(uint16_t port) : socketHandle(-1)
{
    startSockets();
    const int handle = static_cast<int>(::socket(AF_INET, SOCK_DGRAM, 0));
    if (handle < 0) {
        error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return;
    }
    enableArrivalTimes(handle);
    // Room for a long burst of datagrams: beyond the system's limit where the
    // process may (as root), up to that limit otherwise.
    const int bufferBytes = 4 << 20;
    const char* const bufferSize = reinterpret_cast<const char*>(&bufferBytes);
    if (::setsockopt(handle, SOL_SOCKET, SO_RCVBUFFORCE, bufferSize, sizeof bufferBytes) < 0)
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, bufferSize, sizeof bufferBytes);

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
        closeSocket(handle);
        return;
    }
    socketHandle = handle;
}

GatewayReceiver::~GatewayReceiver()
{
    if (socketHandle >= 0)
        closeSocket(socketHandle);
    stopSockets();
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
    if (!waitForDatagram(socketHandle, timeoutMs))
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

} // namespace dstar
