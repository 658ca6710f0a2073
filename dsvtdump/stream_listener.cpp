#include "dsvtdump/stream_listener.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "link/arrival_time_warm_up.h"

namespace dstar {

namespace {

#ifdef _WIN32
// Winsock: started by each listener (version 2.2) and cleaned up with it; its
// sockets are closed with closesocket, and its errors are WSAGetLastError's,
// described by the system.
void startSockets()
{
    WSADATA library;
    ::WSAStartup(0x0202, &library);
}

void stopSockets()
{
    ::WSACleanup();
}

int socketError()
{
    return ::WSAGetLastError();
}

std::string describeSocketError(int error)
{
    // The errors a listener meets in the words Linux has for them; others as the
    // system describes them.
    switch (error) {
    case WSAEADDRINUSE:
        return "Address already in use";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address";
    case WSAEACCES:
        return "Permission denied";
    case WSAEMFILE:
        return "Too many open files";
    default:
        break;
    }
    char text[256] = "";
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(error), 0,
                     text, sizeof text, nullptr);
    std::string description = text;
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == '.'))
        description.pop_back();
    return description.empty() ? "error " + std::to_string(error) : description;
}

constexpr int ADDRESS_IN_USE = WSAEADDRINUSE;
constexpr int NEW_SOCKET_FLAGS = 0;

void closeSocket(int handle)
{
    ::closesocket(static_cast<SOCKET>(handle));
}

int waitForDatagram(int handle, int timeoutMs)
{
    WSAPOLLFD waiting = {static_cast<SOCKET>(handle), POLLRDNORM, 0};
    return ::WSAPoll(&waiting, 1, timeoutMs);
}
#else
void startSockets()
{
}

void stopSockets()
{
}

int socketError()
{
    return errno;
}

std::string describeSocketError(int error)
{
    return std::strerror(error);
}

constexpr int ADDRESS_IN_USE = EADDRINUSE;
constexpr int NEW_SOCKET_FLAGS = SOCK_CLOEXEC;

void closeSocket(int handle)
{
    ::close(handle);
}

int waitForDatagram(int handle, int timeoutMs)
{
    pollfd waiting = {handle, POLLIN, 0};
    return ::poll(&waiting, 1, timeoutMs);
}
#endif

// CLOCK_REALTIME in nanoseconds (in 64 bits, which time_t and long may lack); 0
// where the clock cannot be read.
int64_t realtimeNs()
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
}

// At most this many datagrams between two looks at the streams gone silent,
// so that a flood does not keep them open.
constexpr size_t DATAGRAMS_PER_ROUND = 4096;

} // namespace

StreamListener::StreamListener(CaptureWriter* capture)
    : socketHandle(-1), bufferBytes(0), table(capture), keepingStrays(false), failedReads(0),
      buffer(LARGEST_DATAGRAM + 1)
{
    startSockets();
}

StreamListener::~StreamListener()
{
    if (socketHandle >= 0)
        closeSocket(socketHandle);
    stopSockets();
}

bool StreamListener::open(const std::string& address, uint16_t port, std::string& error)
{
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        error = "\"" + address + "\" is not an IPv4 address";
        return false;
    }
    const int handle = static_cast<int>(::socket(AF_INET, SOCK_DGRAM | NEW_SOCKET_FLAGS, 0));
    if (handle < 0) {
        error = "cannot create a UDP socket: " + describeSocketError(socketError());
        return false;
    }
    enableArrivalTimes(handle);
    enableDropCount(handle);
    bufferBytes = raiseReceiveBuffer(handle, RECEIVE_BUFFER_BYTES);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        const int cause = socketError();
        error = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
            describeSocketError(cause);
        if (cause == ADDRESS_IN_USE)
            error += " (a gateway or another listener has it)";
        closeSocket(handle);
        return false;
    }
    socketHandle = handle;
    // So that the first stream has the kernel's arrival times too.
    warmUpArrivalTimes();
    return true;
}

bool StreamListener::poll(int timeoutMs, std::vector<FinishedStream>& finished,
                          std::vector<std::vector<uint8_t>>& strays, std::string& error)
{
    const int ready = waitForDatagram(socketHandle, timeoutMs);
    if (ready < 0 && socketError() != EINTR) {
        error = "waiting for datagrams failed";
        return false;
    }
    DatagramArrival arrival;
    int cause = 0;
    for (size_t taken = 0; taken < DATAGRAMS_PER_ROUND; ++taken) {
        const DatagramRead read = readDatagram(socketHandle, buffer.data(), buffer.size(), arrival, cause);
        if (read == DatagramRead::FAILED) {
            // What the kernel may say of one datagram or of the network (no memory,
            // a checksum, an error of a peer): the next read goes on.
            ++failedReads;
            break;
        }
        if (read == DatagramRead::NONE)
            break;
        const DatagramSender sender = {ntohl(arrival.sender.sin_addr.s_addr), ntohs(arrival.sender.sin_port)};
        const size_t straysBefore = table.strays();
        if (!table.add(buffer.data(), arrival.length, sender, arrival.receivedNs, arrival.kernelDrops,
                       finished, error))
            return false;
        if (keepingStrays && table.strays() > straysBefore)
            strays.emplace_back(buffer.begin(), buffer.begin() + arrival.length);
    }
    uint32_t dropped = 0;
    if (droppedSoFar(socketHandle, dropped))
        table.noteKernelDrops(dropped);
    return table.endSilent(realtimeNs(), finished, error);
}

bool StreamListener::finishAll(std::vector<FinishedStream>& finished, std::string& error)
{
    return table.finishAll(finished, error);
}

ListenCounts StreamListener::counts() const
{
    ListenCounts counts;
    counts.received = table.datagrams();
    counts.dropped = table.kernelDrops();
    uint32_t dropped = 0;
    if (socketHandle >= 0 && droppedSoFar(socketHandle, dropped))
        counts.dropped = dropped;
    counts.failedReads = failedReads;
    counts.strays = table.strays();
    counts.endedAtLimit = table.endedAtLimit();
    return counts;
}

} // namespace dstar
