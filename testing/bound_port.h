#ifndef TESTING_BOUND_PORT_H
#define TESTING_BOUND_PORT_H

#include <cstdint>

namespace dstar {

// Whether a UDP socket of this network namespace is bound to port on 127.0.0.1
// or on every address, as the kernel lists them in /proc/net/udp. A look, not a
// bind: a bind to see whether the port is taken could take it, for that
// moment, from the program that is about to bind it.
bool udpPortIsBound(uint16_t port);

// Waits until udpPortIsBound(port), looking every 10 ms for at most timeoutMs;
// false when the port was never bound.
bool waitUntilUdpPortIsBound(uint16_t port, int timeoutMs);

// Waits until the socket bound to port has read every datagram queued to it (the
// kernel's rx_queue is 0) or is gone, looking every millisecond for at most
// timeoutMs (false when it never was): what a test that sends a program more
// than its receive queue holds paces itself by.
bool waitUntilUdpPortIsDrained(uint16_t port, int timeoutMs);

} // namespace dstar

#endif
