#include "link/timestamped_datagram.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/time.h>
#endif

#ifdef _WIN32
bool enableArrivalTimes(int)
{
    return false;
}

bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs,
                  bool& stampedByKernel)
{
    const SOCKET handle = static_cast<SOCKET>(socketHandle);
    fd_set waiting;
    FD_ZERO(&waiting);
    FD_SET(handle, &waiting);
    timeval noWait = {0, 0};
    if (::select(0, &waiting, nullptr, nullptr, &noWait) != 1)
        return false;
    char buffer[65536];
    int senderLength = sizeof sender;
    const int length =
        ::recvfrom(handle, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (length < 0)
        return false;
    bytes.assign(buffer, buffer + length);
    stampedByKernel = false;
    timespec now;
    receivedNs = ::clock_gettime(CLOCK_REALTIME, &now) == 0
        ? int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec)
        : 0;
    return true;
}
#else
bool enableArrivalTimes(int socketHandle)
{
    const int on = 1;
    return ::setsockopt(socketHandle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 ||
        ::setsockopt(socketHandle, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) == 0;
}

bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs,
                  bool& stampedByKernel)
{
    uint8_t buffer[65536];
    iovec piece = {buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(std::max(sizeof(timespec), sizeof(timeval)))];
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(socketHandle, &message, MSG_DONTWAIT);
    if (length < 0)
        return false;
    bytes.assign(buffer, buffer + length);

    // Seconds as int64_t: time_t and long may have 32 bits.
    stampedByKernel = false;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_SOCKET)
            continue;
        if (item->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_nsec);
            stampedByKernel = true;
        } else if (item->cmsg_type == SCM_TIMESTAMP) {
            timeval stamp;
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            receivedNs = int64_t(stamp.tv_sec) * 1000000000 + int64_t(stamp.tv_usec) * 1000;
            stampedByKernel = true;
        }
    }
    timespec now;
    if (!stampedByKernel)
        receivedNs = ::clock_gettime(CLOCK_REALTIME, &now) == 0
            ? int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec)
            : 0;
    return true;
}
#endif
