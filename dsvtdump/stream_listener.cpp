/*
 * Receives datagrams on a UDP socket and sorts them into streams through the stream table. After
 * open has succeeded, the caller repeats poll, which waits, empties the socket's queue into the
 * table and then ends the streams that have gone silent. Datagrams that the table counts as strays
 * can be copied out to the caller within a byte limit. The counts combine the table's figures with
 * the listener's own and the kernel's.
 */
#include "dsvtdump/stream_listener.h"

#include "link/socket_platform.h"

#include "link/arrival_time_warm_up.h"

namespace dstar {

namespace {

// At most this many datagrams between two looks at the streams gone silent,
// so that a flood does not keep them open.
constexpr size_t DATAGRAMS_PER_ROUND = 4096;

} // namespace

StreamListener::StreamListener(CaptureWriter* capture, VoiceWriter* voice)
    : socketHandle(NO_SOCKET), bufferBytes(0), table(capture, StreamTable::MAX_OPEN_STREAMS, voice),
      keepingStrays(false), failedReads(0), strayBytesHeld(STRAYS_HELD_BYTES), straysNotKept(0),
      buffer(LARGEST_DATAGRAM + 1)
{
}

StreamListener::~StreamListener()
{
    // The handle stays negative until open succeeds. The library member is destroyed after this
    // body, so it still exists while the socket is closed.
    if (socketHandle >= 0)
        closeSocket(socketHandle);
}

bool StreamListener::open(const std::string& address, uint16_t port, std::string& error)
{
    uint32_t local = 0;
    if (!parseIpv4(address, local)) {
        error = "\"" + address + "\" is not an IPv4 address";
        return false;
    }
    const int handle = openUdpSocket();
    if (handle < 0) {
        error = "cannot create a UDP socket: " + socketErrorText(lastSocketError());
        return false;
    }
    enableArrivalTimes(handle);
    enableDropCount(handle);
    bufferBytes = raiseReceiveBuffer(handle, RECEIVE_BUFFER_BYTES);
    if (!bindIpv4(handle, local, port)) {
        // Read at once, since later calls, closeSocket among them, may overwrite the last socket
        // error.
        const int cause = lastSocketError();
        error =
            "cannot listen on " + address + " port " + std::to_string(port) + ": " + socketErrorText(cause);
        if (cause == errorNumberOf(SocketError::ADDRESS_IN_USE))
            error += " (a gateway or another listener has it)";
        closeSocket(handle);
        return false;
    }
    // Set only once the bind has succeeded; on the failures above the member keeps its old value
    // and the destructor has nothing extra to close.
    socketHandle = handle;
    // So that the first stream has the kernel's arrival times too.
    warmUpArrivalTimes();
    return true;
}

bool StreamListener::poll(int timeoutMs, std::vector<FinishedStream>& finished,
                          std::vector<std::vector<uint8_t>>& strays, std::string& error)
{
    const int ready = waitForDatagram(socketHandle, timeoutMs);
    // A timeout or an interrupting signal is no failure: the code goes on, so silent streams are
    // still ended below.
    if (ready < 0 && lastSocketError() != errorNumberOf(SocketError::INTERRUPTED)) {
        error = "waiting for datagrams failed";
        return false;
    }
    DatagramArrival arrival;
    int cause = 0;
    size_t strayBytes = 0;
    // What is beyond the limit waits in the queue: of 5000 datagrams, one poll takes 4096 and the
    // next finds the other 904.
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
        const DatagramSender sender = {arrival.senderAddress, arrival.senderPort};
        // The result of add tells only of failure, so a stray is recognised by the table's count
        // having grown.
        const size_t straysBefore = table.strays();
        if (!table.add(buffer.data(), arrival.length, sender, arrival.receivedNs, monotonicNowNs(),
                       arrival.kernelDrops, finished, error))
            return false;
        if (keepingStrays && table.strays() > straysBefore) {
            // The sum starts at zero in each poll. With 4500 bytes allowed and datagrams of 1000,
            // four are kept and the fifth, which would make 5000, is only counted; a later one of
            // 500 would still fit.
            if (strayBytes + arrival.length <= strayBytesHeld) {
                strays.emplace_back(buffer.begin(), buffer.begin() + arrival.length);
                strayBytes += arrival.length;
            } else {
                ++straysNotKept;
            }
        }
    }
    // Asked of the socket again, because the loop passes on a drop count only together with a
    // datagram it has read.
    uint32_t dropped = 0;
    if (droppedSoFar(socketHandle, dropped))
        table.noteKernelDrops(dropped);
    // Runs even when nothing arrived, as a silent stream brings no datagram that could end it.
    return table.endSilent(monotonicNowNs(), finished, error);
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
    // The socket's current figure replaces the one the table last noted, which stands when the
    // socket is not open or gives no count.
    if (socketHandle >= 0 && droppedSoFar(socketHandle, dropped))
        counts.dropped = dropped;
    counts.failedReads = failedReads;
    counts.strays = table.strays();
    counts.endedAtLimit = table.endedAtLimit();
    counts.straysNotShown = straysNotKept;
    return counts;
}

} // namespace dstar
