/*
 * Carries out the socket layer's work with Linux system calls: UDP over IPv4, with the arrival
 * time and drop count the kernel attaches to a datagram. The functions share no state beyond the
 * handle passed in. enableArrivalTimes and enableDropCount set options on a socket, whose results
 * readDatagram then finds in the control messages beside the bytes; without a stamp it falls back
 * on realtimeNowNs. Failures come back as plain values with the cause in errno, so lastSocketError
 * has to be asked before another system call can overwrite it.
 */
#include "link/socket_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include "link/socket_system.h"

namespace dstar {

// POSIX sockets need no start of a library, so this counts as started at once and the destructor
// has nothing to undo.
SocketLibrary::SocketLibrary() : isStarted(true)
{
}

SocketLibrary::~SocketLibrary()
{
}

int errorNumberOf(SocketError kind)
{
    switch (kind) {
    case SocketError::ADDRESS_IN_USE:
        return EADDRINUSE;
    case SocketError::INTERRUPTED:
        return EINTR;
    case SocketError::MESSAGE_TOO_LONG:
        return EMSGSIZE;
    // The same number as ADDRESS_IN_USE: here the error number alone does not tell the two kinds
    // apart.
    case SocketError::PORT_HELD_ALONE:
        return EADDRINUSE;
    }
    return 0;
}

int lastSocketError()
{
    return errno;
}

std::string socketErrorText(int error)
{
    return std::strerror(error);
}

int openUdpSocket()
{
    // SOCK_CLOEXEC sets the flag in the same step as the opening, so that a program started from
    // another thread in between cannot inherit the handle and keep the port held.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

void closeSocket(int handle)
{
    ::close(handle);
}

bool allowAddressReuse(int handle)
{
    const int reuse = 1;
    // Has its effect on a later bind, so it belongs between openUdpSocket and the binding.
    return ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0;
}

long sendDatagram(int handle, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port)
{
    const sockaddr_in destination = ipv4SocketAddress(address, port);
    // A datagram goes out whole or not at all: the result is its length, which is 0 for an empty
    // one, or -1.
    return long(::sendto(handle, bytes, length, 0, reinterpret_cast<const sockaddr*>(&destination),
                         sizeof destination));
}

int waitForDatagram(int handle, int timeoutMs)
{
    pollfd waiting = {handle, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, timeoutMs);
    // A signal during the wait also gives -1, with EINTR in errno. A pending socket error counts
    // as ready, so 1 promises that a read has something to report, not that it yields a datagram.
    return ready < 0 ? -1 : ready > 0 ? 1 : 0;
}

int64_t realtimeNowNs()
{
    // Seconds as int64_t: time_t and long may have 32 bits.
    timespec now;
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0
        ? int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec)
        : 0;
}

bool enableArrivalTimes(int handle)
{
    const int on = 1;
    // Nanoseconds first; microseconds are asked for when the kernel refuses those. readDatagram
    // understands both forms, so callers need not know which was granted.
    return ::setsockopt(handle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 ||
        ::setsockopt(handle, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) == 0;
}

void enableDropCount(int handle)
{
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
}

int raiseReceiveBuffer(int handle, int bytes)
{
    ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    // Linux cuts a request above its limit without an error, so the size is read back. With a
    // limit of 212992 a request for 1000000 reads back as 425984, and 212992 is returned.
    if (::getsockopt(handle, SOL_SOCKET, SO_RCVBUF, &granted, &length) < 0)
        return 0;
    // Linux reports twice what it counts against the limit: the rest is its bookkeeping.
    return granted / 2;
}

void forceReceiveBuffer(int handle, int bytes)
{
    // The forced form passes the system's limit but needs CAP_NET_ADMIN; without that privilege
    // the ordinary request still gets what the limit allows.
    if (::setsockopt(handle, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) < 0)
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool droppedSoFar(int handle, uint32_t& drops)
{
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    // The kernel writes back how many bytes it filled in. One that knows fewer entries may stop
    // before the drop count, and the 0 left there must not pass for a real count. On false, drops
    // keeps its old value.
    if (::getsockopt(handle, SOL_SOCKET, SO_MEMINFO, memory, &length) < 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof memory[0])
        return false;
    drops = memory[SK_MEMINFO_DROPS];
    return true;
}

// Fills arrival on TAKEN alone and sets error on NONE and FAILED alone. An empty datagram is TAKEN
// with length 0, so the length does not tell whether one came.
DatagramRead readDatagram(int handle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival, int& error)
{
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    iovec piece = {buffer, capacity};
    // Room for one stamp in the larger of its two forms and one 32-bit drop count, headers and
    // padding included. With less, the kernel would cut control messages off. The alignment lets
    // the CMSG macros read the headers in place.
    alignas(cmsghdr) char
        control[CMSG_SPACE(std::max(sizeof(timespec), sizeof(timeval))) + CMSG_SPACE(sizeof(uint32_t))];
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_DONTWAIT keeps this one call from blocking on a socket that otherwise blocks. A datagram
    // longer than the buffer is cut, and length is then what was stored.
    const ssize_t length = ::recvmsg(handle, &message, MSG_DONTWAIT);
    if (length < 0) {
        error = errno;
        return error == EAGAIN || error == EWOULDBLOCK || error == EINTR ? DatagramRead::NONE
                                                                         : DatagramRead::FAILED;
    }
    arrival.length = size_t(length);
    arrival.senderAddress = ntohl(sender.sin_addr.s_addr);
    arrival.senderPort = ntohs(sender.sin_port);

    // Seconds as int64_t: time_t and long may have 32 bits.
    arrival.stampedByKernel = false;
    arrival.kernelDrops = 0; // the kernel leaves the count out while it is 0
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_SOCKET)
            continue;
        if (item->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp;
            // Copied out rather than read through a cast pointer, since the data need not be
            // aligned for the type.
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            arrival.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_nsec);
            arrival.stampedByKernel = true;
        } else if (item->cmsg_type == SCM_TIMESTAMP) {
            timeval stamp;
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            arrival.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_usec) * 1000;
            arrival.stampedByKernel = true;
        } else if (item->cmsg_type == SO_RXQ_OVFL) {
            std::memcpy(&arrival.kernelDrops, CMSG_DATA(item), sizeof arrival.kernelDrops);
        }
    }
    if (!arrival.stampedByKernel)
        arrival.receivedNs = realtimeNowNs();
    return DatagramRead::TAKEN;
}

} // namespace dstar
