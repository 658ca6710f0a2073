#include "testing/bound_port.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace dstar {

namespace {

// 127.0.0.1 as /proc/net/udp shows it: the address's four bytes read as one
// number of the kernel's byte order, in hex.
constexpr unsigned LOOPBACK_LITTLE_ENDIAN = 0x0100007F;
constexpr unsigned LOOPBACK_BIG_ENDIAN = 0x7F000001;
constexpr unsigned EVERY_ADDRESS = 0;

// The bytes queued to the socket bound to port on 127.0.0.1 or on every
// address; false when none is bound there.
bool queuedToPort(uint16_t port, unsigned long& queued)
{
    // "  sl  local_address rem_address   st tx_queue rx_queue ...", then one socket a line:
    // "   12: 0100007F:9C40 00000000:0000 07 00000000:00000000 ..."
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned address = 0;
        unsigned localPort = 0;
        unsigned long received = 0;
        if (std::sscanf(line.c_str(), " %*u: %8x:%4x %*x:%*x %*x %*x:%lx", &address, &localPort, &received) ==
                3 &&
            localPort == port &&
            (address == LOOPBACK_LITTLE_ENDIAN || address == LOOPBACK_BIG_ENDIAN ||
             address == EVERY_ADDRESS)) {
            queued = received;
            return true;
        }
    }
    return false;
}

} // namespace

bool udpPortIsBound(uint16_t port)
{
    unsigned long queued = 0;
    return queuedToPort(port, queued);
}

bool waitUntilUdpPortIsBound(uint16_t port, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (udpPortIsBound(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return udpPortIsBound(port);
}

bool waitUntilUdpPortIsDrained(uint16_t port, int timeoutMs)
{
    for (int waited = 0;; ++waited) {
        unsigned long queued = 0;
        if (!queuedToPort(port, queued) || queued == 0)
            return true;
        if (waited >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace dstar
