/*
 * Carries out the socket layer's work with Winsock, giving callers the results they get on Linux.
 * A SocketLibrary has to be alive around the other calls, because Winsock refuses sockets before
 * its start. Handles travel as int and are widened by socketOf for each system call. Reading goes
 * through waitForDatagram first, then recvfrom, and takes its time from realtimeNowNs, as there
 * are no kernel stamps to use.
 */
#include "link/socket_platform.h"

#include <cstring>

#include "link/socket_system.h"

namespace dstar {

namespace {

// Winsock 2.2. A test build may ask for another version, to see the start fail.
constexpr WORD WINSOCK_VERSION_2_2 = MAKEWORD(2, 2);
#ifdef LINK_TEST_SEAMS
// Read when a SocketLibrary is constructed, so a test has to set it before that.
WORD requestedWinsockVersion = WINSOCK_VERSION_2_2;
#else
constexpr WORD requestedWinsockVersion = WINSOCK_VERSION_2_2;
#endif

SOCKET socketOf(int handle)
{
    // The sign is extended on the way: -1 becomes INVALID_SOCKET again, so a failed opening stays
    // recognisable to Winsock.
    return static_cast<SOCKET>(handle);
}

} // namespace

#ifdef LINK_TEST_SEAMS
void requestWinsockVersionForTests(uint16_t version)
{
    requestedWinsockVersion = version;
}
#endif

SocketLibrary::SocketLibrary()
{
    WSADATA library; // the library's description is not kept
    // WSAStartup returns its error directly instead of leaving it for WSAGetLastError; here it is
    // reduced to whether the start worked.
    isStarted = ::WSAStartup(requestedWinsockVersion, &library) == 0;
}

SocketLibrary::~SocketLibrary()
{
    ::WSACleanup(); // once per start, whatever it gave
}

int errorNumberOf(SocketError kind)
{
    switch (kind) {
    case SocketError::ADDRESS_IN_USE:
        return WSAEADDRINUSE;
    case SocketError::INTERRUPTED:
        return WSAEINTR;
    case SocketError::MESSAGE_TOO_LONG:
        return WSAEMSGSIZE;
    case SocketError::PORT_HELD_ALONE:
        // Unlike on POSIX, a number of its own: Winsock answers WSAEACCES when another socket
        // holds the port exclusively.
        return WSAEACCES;
    }
    return 0;
}

int lastSocketError()
{
    return ::WSAGetLastError();
}

std::string socketErrorText(int error)
{
    // These errors get Linux's wording, so that messages read the same on both systems; the others
    // are described by Windows.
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
    // Starts empty, so that a number the system has no text for ends as, say, "error 12345" below.
    char text[256] = "";
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(error), 0,
                     text, sizeof text, nullptr);
    std::string description = text;
    // System messages end in a full stop and a line break; "Text.\r\n" becomes "Text", fit for the
    // middle of a line.
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == '.'))
        description.pop_back();
    return description.empty() ? "error " + std::to_string(error) : description;
}

int openUdpSocket()
{
    // INVALID_SOCKET becomes NO_SOCKET. Winsock's sockets are not inherited unless asked.
    return static_cast<int>(::socket(AF_INET, SOCK_DGRAM, 0));
}

void closeSocket(int handle)
{
    ::closesocket(socketOf(handle));
}

bool allowAddressReuse(int handle)
{
    const BOOL reuse = TRUE;
    return ::setsockopt(socketOf(handle), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                        sizeof reuse) == 0;
}

long sendDatagram(int handle, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port)
{
    const sockaddr_in destination = ipv4SocketAddress(address, port);
    return ::sendto(socketOf(handle), reinterpret_cast<const char*>(bytes), int(length), 0,
                    reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
}

int waitForDatagram(int handle, int timeoutMs)
{
    WSAPOLLFD waiting = {socketOf(handle), POLLRDNORM, 0};
    const int ready = ::WSAPoll(&waiting, 1, timeoutMs);
    // WSAPoll gives the number of ready sockets, here 0 or 1, or a negative value on failure.
    return ready < 0 ? -1 : ready > 0 ? 1 : 0;
}

int64_t realtimeNowNs()
{
    // In 100 ns steps since 1601.
    constexpr int64_t STEPS_FROM_1601_TO_1970 = 116444736000000000;
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    const int64_t steps = (int64_t(now.dwHighDateTime) << 32) | int64_t(now.dwLowDateTime);
    // Moves the epoch before scaling: 116444736000000001 steps leave 1, which is 100 ns after the
    // start of 1970. Multiplying first would overflow 64 bits.
    return (steps - STEPS_FROM_1601_TO_1970) * 100;
}

// Windows stamps no datagram and keeps no count of drops: a datagram's time is
// that of reading it.
bool enableArrivalTimes(int)
{
    return false;
}

void enableDropCount(int)
{
}

int raiseReceiveBuffer(int handle, int bytes)
{
    ::setsockopt(socketOf(handle), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
                 sizeof bytes);
    int granted = 0;
    int length = sizeof granted;
    if (::getsockopt(socketOf(handle), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length) !=
        0)
        return 0;
    // Returned as reported, without the halving that Linux needs. The result of setting is not
    // looked at; the size read back tells what holds.
    return granted;
}

void forceReceiveBuffer(int handle, int bytes)
{
    raiseReceiveBuffer(handle, bytes); // Windows has no limit to pass
}

bool droppedSoFar(int, uint32_t&)
{
    // Tells the caller that no count is to be had; its variable is left untouched.
    return false;
}

DatagramRead readDatagram(int handle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival, int& error)
{
    // The socket blocks and recvfrom has no flag here for a single read without waiting, so a poll
    // with timeout 0 finds out first whether there is something to read.
    const int ready = waitForDatagram(handle, 0);
    if (ready == 0)
        return DatagramRead::NONE;
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    int senderLength = sizeof sender;
    // A failed poll skips recvfrom and joins its error path with -1, which keeps the poll's own
    // error as the last one.
    const int length = ready < 0
        ? -1
        : ::recvfrom(socketOf(handle), reinterpret_cast<char*>(buffer), int(capacity), 0,
                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (length < 0) {
        error = ::WSAGetLastError();
        // A datagram longer than the buffer is cut to it, as elsewhere.
        if (error != WSAEMSGSIZE)
            return error == WSAEWOULDBLOCK || error == WSAEINTR ? DatagramRead::NONE : DatagramRead::FAILED;
        // Winsock reports the cut as an error although the buffer is full: 100 bytes read into 10
        // give length 10 and TAKEN. The variable error then still holds WSAEMSGSIZE, so it means
        // something only when the result is not TAKEN.
        arrival.length = capacity;
    } else {
        arrival.length = size_t(length);
    }
    arrival.senderAddress = ntohl(sender.sin_addr.s_addr);
    arrival.senderPort = ntohs(sender.sin_port);
    arrival.stampedByKernel = false;
    arrival.kernelDrops = 0;
    arrival.receivedNs = realtimeNowNs();
    return DatagramRead::TAKEN;
}

} // namespace dstar
