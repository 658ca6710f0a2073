#include "link/timestamped_datagram.h"

#include <cstring>
#include <ctime>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#ifdef _WIN32
void enableArrivalTimes(int)
{
}

bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs)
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
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    receivedNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}
#else
void enableArrivalTimes(int socketHandle)
{
    const int on = 1;
    ::setsockopt(socketHandle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs)
{
    uint8_t buffer[65536];
    iovec piece = {buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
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

    timespec stamp;
    ::clock_gettime(CLOCK_REALTIME, &stamp);
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS)
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
    }
    receivedNs = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    return true;
}
#endif
