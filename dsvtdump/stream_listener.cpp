#include "dsvtdump/stream_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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
}

StreamListener::~StreamListener()
{
    if (socketHandle >= 0)
        ::close(socketHandle);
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
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return false;
    }
    enableArrivalTimes(handle);
    enableDropCount(handle);
    bufferBytes = raiseReceiveBuffer(handle, RECEIVE_BUFFER_BYTES);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        const int cause = errno;
        error = "cannot listen on " + address + " port " + std::to_string(port) + ": " + std::strerror(cause);
        if (cause == EADDRINUSE)
            error += " (a gateway or another listener has it)";
        ::close(handle);
        return false;
    }
    socketHandle = handle;
    return true;
}

bool StreamListener::poll(int timeoutMs, std::vector<FinishedStream>& finished,
                          std::vector<std::vector<uint8_t>>& strays, std::string& error)
{
    pollfd waiting = {socketHandle, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) {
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
