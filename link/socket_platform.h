#ifndef LINK_SOCKET_PLATFORM_H
#define LINK_SOCKET_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace dstar {

// The one place where the programs and the tests meet the system's sockets and
// its real-time clock: IPv4 UDP sockets, made, bound, sent from, waited on, read
// with the kernel's time of arrival and count of drops, and closed. One file for
// POSIX (socket_platform_posix.cpp) and one for Winsock
// (socket_platform_windows.cpp) stand behind it. A socket is an int handle (a
// Winsock SOCKET fits: its values are small); -1 is none. Addresses are IPv4 in
// network byte order as given to and by the calls below, unless said otherwise.
// Error numbers are errno's, or Winsock's (WSAGetLastError) on Windows.

constexpr int NO_SOCKET = -1;

// The largest UDP payload over IPv4: a buffer one byte longer takes any whole.
constexpr size_t LARGEST_DATAGRAM = 65507;

// The socket library, started for as long as this object lives: on Windows
// Winsock 2.2, which counts the start-ups of a process, so each user holds one of
// its own; nothing to do elsewhere. started is false when the library refused to
// start: no socket can be made then.
class SocketLibrary {
public:
    SocketLibrary();
    ~SocketLibrary(); // ends this start, whatever it gave
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;

    bool started() const { return isStarted; }

private:
    bool isStarted;
};

#ifdef LINK_TEST_SEAMS
// The Winsock version that socket libraries started from now on ask for; a
// version the library does not offer (0) makes their start fail.
void requestWinsockVersionForTests(uint16_t version);
#endif

// Errors that callers tell apart.
enum class SocketError {
    ADDRESS_IN_USE,
    INTERRUPTED, // a signal came
    MESSAGE_TOO_LONG,
    // A bind with address reuse to a port that another socket holds without it:
    // the address in use, but on Windows access refused.
    PORT_HELD_ALONE,
};
int errorNumberOf(SocketError kind);
// The error number of the latest socket call of this thread that failed.
int lastSocketError();
// The system's words for an error number of a socket call, without a final full
// stop; on Windows the errors that a listener meets in the words Linux has for them.
std::string socketErrorText(int error);

// A new UDP socket, not inherited by programs this one starts; NO_SOCKET when the
// system refused (lastSocketError says why).
int openUdpSocket();
void closeSocket(int handle);
// SO_REUSEADDR; false when refused.
bool allowAddressReuse(int handle);
// Binds the socket to address (network byte order) and port (host byte order);
// false when refused.
bool bindIpv4(int handle, uint32_t address, uint16_t port);
// The port the socket is bound to (host byte order), 0 when unknown.
uint16_t boundPort(int handle);
// Sends one datagram; the bytes the system took, -1 when it refused.
long sendDatagram(int handle, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port);
// Waits at most timeoutMs (0: not at all) for a datagram to read: 1 when one is
// waiting, 0 when none came, -1 when waiting failed (also when a signal came).
int waitForDatagram(int handle, int timeoutMs);

// The all-ones IPv4 address: no address.
constexpr uint32_t ADDRESS_NONE = 0xFFFFFFFF;
// A dotted IPv4 address as the system's inet_addr reads it, shortened forms
// ("127.1") too; ADDRESS_NONE for anything else (and for 255.255.255.255).
uint32_t dottedAddress(const std::string& text);
// Exactly four dotted decimal numbers (inet_pton's rule); false for anything else.
bool parseIpv4(const std::string& text, uint32_t& address);
// The first IPv4 address the resolver gives for a name; ADDRESS_NONE when none.
uint32_t resolveHost(const std::string& name);

// CLOCK_REALTIME (the time of day) in nanoseconds since 1970, in 64 bits; 0 when
// the clock cannot be read.
int64_t realtimeNowNs();
// The monotonic clock (steady_clock) in nanoseconds: for intervals that a step of
// the time of day must not change.
int64_t monotonicNowNs();

// Reading datagrams with the kernel's time of arrival and its count of datagrams
// dropped, for the programs and tests that stand in for the gateway. Windows
// stamps no datagram and counts no drops: there a datagram's time is that of
// reading it.

// Asks the kernel to stamp each datagram that arrives on the socket: in
// nanoseconds (SO_TIMESTAMPNS) or, where that is refused (as qemu-user refuses
// it), in microseconds (SO_TIMESTAMP). False when the kernel refused both.
bool enableArrivalTimes(int handle);
// Asks the kernel to hand its count of datagrams dropped on the socket (its
// queue full) along with each datagram (SO_RXQ_OVFL).
void enableDropCount(int handle);
// Asks for a receive queue of bytes (SO_RCVBUF); the kernel caps it at its
// limit (net.core.rmem_max on Linux). Gives the size granted, 0 when unknown.
int raiseReceiveBuffer(int handle, int bytes);
// Asks for a receive queue of bytes beyond the system's limit where the process
// may (SO_RCVBUFFORCE, as root), else up to that limit.
void forceReceiveBuffer(int handle, int bytes);
// The kernel's count of datagrams it has dropped on the socket up to now
// (SO_MEMINFO); false when the kernel does not say.
bool droppedSoFar(int handle, uint32_t& drops);

// One datagram as read.
struct DatagramArrival {
    size_t length = 0;
    uint32_t senderAddress = 0; // host byte order
    uint16_t senderPort = 0;    // host byte order
    // CLOCK_REALTIME nanoseconds: the kernel's stamp, or when the datagram
    // carries none (stampedByKernel false) the time of reading (0 if the clock
    // cannot be read).
    int64_t receivedNs = 0;
    bool stampedByKernel = false;
    // The kernel's count of datagrams dropped on the socket when this one was
    // queued (with enableDropCount; 0 otherwise).
    uint32_t kernelDrops = 0;
};

enum class DatagramRead {
    TAKEN,  // a datagram is in the buffer
    NONE,   // none was waiting (or a signal came)
    FAILED, // reading failed: error holds the error number
};

// Takes one waiting datagram without blocking into buffer (capacity bytes; one
// more than LARGEST_DATAGRAM takes any whole). A longer datagram is cut to
// capacity.
DatagramRead readDatagram(int handle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival, int& error);

} // namespace dstar

#endif
