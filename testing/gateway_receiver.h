#ifndef TESTING_GATEWAY_RECEIVER_H
#define TESTING_GATEWAY_RECEIVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "link/gateway_address.h"
#include "link/socket_platform.h"
#include "testing/bytes.h"

namespace dstar {

// One datagram as the receiver got it, with the kernel's time of arrival
// (CLOCK_REALTIME, nanoseconds), or the time it was read where the platform
// stamps none (stampedByKernel false: no use for checks of pacing).
struct Datagram {
    Bytes bytes;
    int64_t receivedNs;
    uint16_t sourcePort; // tells the senders of one run apart
    bool stampedByKernel = true;
};

// A stand-in for the gateway: a UDP socket bound to 127.0.0.1 on the gateway port
// (or another), holding every datagram that arrives until the test takes it. When
// the port is taken, isBound is false and bindError says what holds it.
class GatewayReceiver {
public:
    explicit GatewayReceiver(uint16_t port = GATEWAY_PORT);
    ~GatewayReceiver();
    GatewayReceiver(const GatewayReceiver&) = delete;
    GatewayReceiver& operator=(const GatewayReceiver&) = delete;

    bool isBound() const { return socketHandle >= 0; }
    const std::string& bindError() const { return error; }
    // The bound port: the one asked for, or the one the system chose for 0.
    uint16_t port() const;

    // The next datagram, waiting at most timeoutMs for it; false when none came.
    bool receive(Datagram& datagram, int timeoutMs);
    // Datagrams until count have come or none came for timeoutMs.
    std::vector<Datagram> receive(size_t count, int timeoutMs);
    // Every datagram that has already arrived, without waiting.
    std::vector<Datagram> takeQueued();

private:
    SocketLibrary library;
    int socketHandle;
    std::string error;
};

} // namespace dstar

#endif
