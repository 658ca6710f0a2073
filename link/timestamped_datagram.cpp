/*
 * Reads UDP datagrams one at a time without waiting and gives each a wall-clock time of arrival,
 * with one implementation for Windows and another for the rest. On Linux the options set on the
 * socket beforehand decide which control messages recvmsg hands over with a datagram. readDatagram
 * turns these into a time and a drop count, and reads the clock itself when no stamp came.
 * takeDatagram, common to both platforms, calls it with a buffer of its own. Nothing is kept here
 * between calls: what lasts is in the socket.
 */
#include "link/timestamped_datagram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#ifndef _WIN32
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <sys/time.h>
#endif

namespace dstar {

namespace {
// The kernel's stamps come from this same clock, so a time read here can stand in for a missing
// stamp and be compared with one.
int64_t realtimeNowNs()
{
    timespec now;
    // The seconds are widened before the multiplication: 3 s is already 3000000000 ns, too much
    // for a signed 32-bit number.
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0
        ? int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec)
        : 0;
}
} // namespace

#ifdef _WIN32
// Windows stamps no datagram and keeps no count of drops: a datagram's time is
// that of reading it.
bool enableArrivalTimes(int)
{
    return false;
}

void enableDropCount(int)
{
}

int raiseReceiveBuffer(int socketHandle, int bytes)
{
    const SOCKET handle = static_cast<SOCKET>(socketHandle);
    ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    int granted = 0;
    int length = sizeof granted;
    if (::getsockopt(handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length) != 0)
        return 0;
    return granted;
}

bool droppedSoFar(int, uint32_t&)
{
    return false;
}

DatagramRead readDatagram(int socketHandle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival,
                          int& error)
{
    const SOCKET handle = static_cast<SOCKET>(socketHandle);
    // The socket is not made non-blocking here, so recvfrom on an empty queue could wait. select
    // with a zero timeout looks first and returns at once.
    fd_set waiting;
    FD_ZERO(&waiting);
    FD_SET(handle, &waiting);
    timeval noWait = {0, 0};
    const int ready = ::select(0, &waiting, nullptr, nullptr, &noWait);
    if (ready == 0)
        return DatagramRead::NONE;
    int senderLength = sizeof arrival.sender;
    // A failed select is given the same -1 as a failed recvfrom, so that both take the error path
    // below.
    const int length = ready < 0 ? -1
                                 : ::recvfrom(handle, reinterpret_cast<char*>(buffer), int(capacity), 0,
                                              reinterpret_cast<sockaddr*>(&arrival.sender), &senderLength);
    if (length < 0) {
        error = ::WSAGetLastError();
        // A datagram longer than the buffer is cut to it, as elsewhere.
        if (error != WSAEMSGSIZE)
            return error == WSAEWOULDBLOCK || error == WSAEINTR ? DatagramRead::NONE : DatagramRead::FAILED;
        // recvfrom returned an error instead of a count, but it has filled the buffer, so the
        // length is its capacity.
        arrival.length = capacity;
    } else {
        arrival.length = size_t(length);
    }
    arrival.stampedByKernel = false;
    arrival.kernelDrops = 0;
    arrival.receivedNs = realtimeNowNs();
    return DatagramRead::TAKEN;
}
#else
bool enableArrivalTimes(int socketHandle)
{
    const int on = 1;
    // The second option is asked for only when the first is refused. readDatagram understands the
    // stamps of either.
    return ::setsockopt(socketHandle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 ||
        ::setsockopt(socketHandle, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) == 0;
}

// A refusal needs no report: the item with the count then does not come, and readDatagram leaves
// kernelDrops at 0.
void enableDropCount(int socketHandle)
{
    const int on = 1;
    ::setsockopt(socketHandle, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
}

// The result of setting the size is not looked at, because the size read back afterwards tells
// what was granted. On Linux a request for 100000 within the limit reads back as 200000 and is
// returned as 100000.
int raiseReceiveBuffer(int socketHandle, int bytes)
{
    ::setsockopt(socketHandle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(socketHandle, SOL_SOCKET, SO_RCVBUF, &granted, &length) < 0)
        return 0;
    // Linux reports twice what it counts against the limit: the rest is its bookkeeping.
    return granted / 2;
}

bool droppedSoFar(int socketHandle, uint32_t& drops)
{
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    // The kernel sets length to the bytes it filled in. A kernel that knows fewer counters gives a
    // shorter array, and the drop count is taken only when its slot lies within it.
    if (::getsockopt(socketHandle, SOL_SOCKET, SO_MEMINFO, memory, &length) < 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof memory[0])
        return false;
    drops = memory[SK_MEMINFO_DROPS];
    return true;
}

DatagramRead readDatagram(int socketHandle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival,
                          int& error)
{
    iovec piece = {buffer, capacity};
    // Room for one stamp of either kind and one drop count, headers and padding included; with
    // less the kernel would cut the items off. The alignment is needed because the CMSG macros
    // read the headers in place.
    alignas(cmsghdr) char
        control[CMSG_SPACE(std::max(sizeof(timespec), sizeof(timeval))) + CMSG_SPACE(sizeof(uint32_t))];
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_name = &arrival.sender;
    message.msg_namelen = sizeof arrival.sender;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_DONTWAIT keeps this one call from blocking, whatever the mode of the socket. A length of
    // 0 is an empty datagram, which counts as taken.
    const ssize_t length = ::recvmsg(socketHandle, &message, MSG_DONTWAIT);
    if (length < 0) {
        error = errno;
        // error is written for NONE as well, so it tells of a failure only together with FAILED.
        return error == EAGAIN || error == EWOULDBLOCK || error == EINTR ? DatagramRead::NONE
                                                                         : DatagramRead::FAILED;
    }
    arrival.length = size_t(length);

    // Seconds as int64_t: time_t and long may have 32 bits.
    arrival.stampedByKernel = false;
    arrival.kernelDrops = 0; // the kernel leaves the count out while it is 0
    // The items are told apart by type, so their order does not matter.
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_SOCKET)
            continue;
        if (item->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp;
            // Copied rather than read through a cast pointer, since the data of an item need not
            // be aligned for its type.
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            arrival.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_nsec);
            arrival.stampedByKernel = true;
        } else if (item->cmsg_type == SCM_TIMESTAMP) {
            timeval stamp;
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            // Microseconds become nanoseconds: 3 s and 250 us give 3000250000.
            arrival.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_usec) * 1000;
            arrival.stampedByKernel = true;
        } else if (item->cmsg_type == SO_RXQ_OVFL) {
            // This is a running total for the socket, so the loss between two datagrams is the
            // difference of their counts.
            std::memcpy(&arrival.kernelDrops, CMSG_DATA(item), sizeof arrival.kernelDrops);
        }
    }
    if (!arrival.stampedByKernel)
        arrival.receivedNs = realtimeNowNs();
    return DatagramRead::TAKEN;
}

#endif

bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs,
                  bool& stampedByKernel)
{
    uint8_t buffer[LARGEST_DATAGRAM + 1];
    DatagramArrival arrival;
    int error = 0;
    // On false the caller's outputs are left as they were, and the error number is not passed on.
    if (readDatagram(socketHandle, buffer, sizeof buffer, arrival, error) != DatagramRead::TAKEN)
        return false;
    // Replaces whatever bytes held; an empty datagram leaves it empty and still gives true.
    bytes.assign(buffer, buffer + arrival.length);
    sender = arrival.sender;
    receivedNs = arrival.receivedNs;
    stampedByKernel = arrival.stampedByKernel;
    return true;
}

} // namespace dstar
