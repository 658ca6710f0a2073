/*
 * Collects UDP datagrams sent to a loopback port. The constructor opens, sets up and binds a
 * socket, and hands it to socketHandle only after the bind has succeeded; otherwise the handle
 * stays NO_SOCKET and error holds the reason. The two methods that return lists both loop over the
 * single receive, which waits for a datagram and then reads it.
 */
#include "testing/gateway_receiver.h"

#include "link/socket_platform.h"

namespace dstar {

namespace {

// The gateway's host, 127.0.0.1, in network byte order.
uint32_t loopbackAddress()
{
    uint32_t address = 0;
    parseIpv4(GATEWAY_HOST, address);
    return address;
}

} // namespace

GatewayReceiver::GatewayReceiver(uint16_t port) : socketHandle(NO_SOCKET)
{
    const int handle = openUdpSocket();
    if (handle < 0) {
        error = "cannot create a UDP socket: " + socketErrorText(lastSocketError());
        return;
    }
    // The socket is set up before the bind, because datagrams can arrive as soon as the port is
    // bound.
    enableArrivalTimes(handle);
    // Room for a long burst of datagrams: beyond the system's limit where the
    // process may (as root), up to that limit otherwise.
    forceReceiveBuffer(handle, 4 << 20);
    if (!bindIpv4(handle, loopbackAddress(), port)) {
        // Taken at once, since a later system call could replace the last error.
        const int cause = lastSocketError();
        error = "cannot bind " + std::string(GATEWAY_HOST) + " port " + std::to_string(port) + ": " +
            socketErrorText(cause);
        if (cause == errorNumberOf(SocketError::ADDRESS_IN_USE))
            error += " (is a D-STAR gateway or another receiver running on this host? "
                     "stop it before running these tests)";
        closeSocket(handle);
        return;
    }
    socketHandle = handle;
}

GatewayReceiver::~GatewayReceiver()
{
    if (socketHandle >= 0)
        closeSocket(socketHandle);
}

uint16_t GatewayReceiver::port() const
{
    return boundPort(socketHandle);
}

bool GatewayReceiver::receive(Datagram& datagram, int timeoutMs)
{
    // A wait without result and a read that takes nothing both give false, so a caller cannot tell
    // a timeout from an error.
    if (waitForDatagram(socketHandle, timeoutMs) <= 0)
        return false;
    // The extra byte keeps an oversized datagram from looking like one of exactly the largest
    // size.
    uint8_t buffer[LARGEST_DATAGRAM + 1];
    DatagramArrival arrival;
    int cause = 0;
    if (readDatagram(socketHandle, buffer, sizeof buffer, arrival, cause) != DatagramRead::TAKEN)
        return false;
    datagram.bytes.assign(buffer, buffer + arrival.length);
    datagram.receivedNs = arrival.receivedNs;
    datagram.stampedByKernel = arrival.stampedByKernel;
    datagram.sourcePort = arrival.senderPort;
    return true;
}

std::vector<Datagram> GatewayReceiver::receive(size_t count, int timeoutMs)
{
    std::vector<Datagram> datagrams;
    Datagram datagram;
    // The timeout starts afresh for each datagram: receive(3, 100) may take almost 300 ms. A list
    // shorter than count means that a single receive gave up.
    while (datagrams.size() < count && receive(datagram, timeoutMs))
        datagrams.push_back(datagram);
    return datagrams;
}

std::vector<Datagram> GatewayReceiver::takeQueued()
{
    std::vector<Datagram> datagrams;
    Datagram datagram;
    while (receive(datagram, 0))
        datagrams.push_back(datagram);
    return datagrams;
}

} // namespace dstar
