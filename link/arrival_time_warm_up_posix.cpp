#include "link/arrival_time_warm_up.h"

#include <arpa/inet.h>
#include <cstdint>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/socket_platform.h"

namespace dstar {

namespace {

constexpr int TRIES = 200;
constexpr int64_t GAP_NS = 1000000; // between a datagram's send and its reading

bool realtimeNs(int64_t& ns)
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    ns = int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
    return true;
}

// One datagram to the socket itself, read GAP_NS after it was queued (a send on
// loopback queues it before it returns): true when its stamp is older than the
// reading, so the kernel took it on arrival. A stamp in microseconds (qemu-user's
// SO_TIMESTAMP) is at most 1 us older than the time of reading it stands for.
bool stampedOnArrival(int handle, const sockaddr_in& self, bool& failed)
{
    failed = true;
    const char probe = 0;
    if (::sendto(handle, &probe, 1, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 1)
        return false;
    const timespec gap = {0, long(GAP_NS)};
    ::nanosleep(&gap, nullptr);
    int64_t beforeReadingNs = 0;
    if (!realtimeNs(beforeReadingNs))
        return false;
    uint8_t buffer[2];
    DatagramArrival arrival;
    int error = 0;
    if (readDatagram(handle, buffer, sizeof buffer, arrival, error) != DatagramRead::TAKEN ||
        !arrival.stampedByKernel)
        return false;
    failed = false;
    return arrival.receivedNs < beforeReadingNs - GAP_NS / 2;
}

} // namespace

bool warmUpArrivalTimes()
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    bool warm = false;
    if (enableArrivalTimes(handle) &&
        ::bind(handle, reinterpret_cast<const sockaddr*>(&self), sizeof self) == 0 &&
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&self), &length) == 0) {
        bool failed = false;
        for (int tries = 0; tries < TRIES && !warm && !failed; ++tries)
            warm = stampedOnArrival(handle, self, failed);
    }
    ::close(handle);
    return warm;
}

} // namespace dstar
