#include "dsvtdump/stream_listener.h"

#include <algorithm>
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

#include "link/packet_layout.h"
#include "link/timestamped_datagram.h"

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

constexpr int64_t SILENCE_NS = 1000000000;

// CLOCK_REALTIME in nanoseconds (in 64 bits, which time_t and long may lack); 0
// where the clock cannot be read.
int64_t realtimeNs()
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
}

bool isLinkPacket(const uint8_t* bytes, size_t length)
{
    return isPacketOfKind(bytes, length, PACKET_KIND_HEADER) ||
        isPacketOfKind(bytes, length, PACKET_KIND_VOICE);
}

} // namespace

StreamListener::StreamListener() : socketHandle(-1), began(0), strays(0), capturing(false)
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
    return true;
}

bool StreamListener::poll(int timeoutMs, std::vector<FinishedStream>& finished,
                          std::vector<std::vector<uint8_t>>& strayDatagrams)
{
    const int ready = waitForDatagram(socketHandle, timeoutMs);
    if (ready < 0 && socketError() != EINTR)
        return false;
    std::vector<uint8_t> datagram;
    sockaddr_in sender;
    int64_t receivedNs = 0;
    bool stampedByKernel = false; // the read time stands in where the platform gives no stamp
    while (takeDatagram(socketHandle, datagram, sender, receivedNs, stampedByKernel)) {
        const uint8_t* buffer = datagram.data();
        const size_t length = datagram.size();
        if (!isLinkPacket(buffer, length)) {
            ++strays;
            strayDatagrams.push_back(datagram);
            continue;
        }
        char host[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &sender.sin_addr, host, sizeof host);
        const std::string source = std::string(host) + ":" + std::to_string(ntohs(sender.sin_port));
        const uint16_t id = packetStreamId(buffer);
        const std::string key = source + "/" + std::to_string(id);
        auto open = streams.find(key);
        if (open == streams.end()) {
            OpenStream stream;
            stream.stream.report.reset(new StreamReport(id));
            stream.stream.source = source;
            stream.order = began++;
            open = streams.emplace(key, std::move(stream)).first;
        }
        StreamReport& report = *open->second.stream.report;
        const size_t copiesBefore = report.facts().headerCopies;
        report.add(buffer, length, receivedNs);
        open->second.lastNs = receivedNs;
        const bool isHeader = buffer[KIND_OFFSET] == PACKET_KIND_HEADER;
        const bool keep = isHeader ? copiesBefore == 0 : !report.facts().ended;
        if (capturing && keep)
            open->second.stream.packets.emplace_back(buffer, buffer + length);
        if (open->second.stream.report->facts().ended)
            finish(open, false, finished);
    }
    const int64_t now = realtimeNs();
    for (auto open = streams.begin(); open != streams.end();) {
        const auto next = std::next(open);
        if (now - open->second.lastNs > SILENCE_NS)
            finish(open, true, finished);
        open = next;
    }
    return true;
}

void StreamListener::finishAll(std::vector<FinishedStream>& finished)
{
    std::vector<std::map<std::string, OpenStream>::iterator> order;
    for (auto open = streams.begin(); open != streams.end(); ++open)
        order.push_back(open);
    std::sort(order.begin(), order.end(),
              [](const auto& left, const auto& right) { return left->second.order < right->second.order; });
    for (const auto& open : order)
        finish(open, true, finished);
}

void StreamListener::finish(std::map<std::string, OpenStream>::iterator open, bool silent,
                            std::vector<FinishedStream>& finished)
{
    open->second.stream.silent = silent;
    finished.push_back(std::move(open->second.stream));
    streams.erase(open);
}
