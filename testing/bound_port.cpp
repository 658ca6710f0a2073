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

} // namespace

bool udpPortIsBound(uint16_t port)
{
    // "  sl  local_address rem_address ...", then one socket a line:
    // "   12: 0100007F:9C40 00000000:0000 07 ..."
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned address = 0;
        unsigned localPort = 0;
        if (std::sscanf(line.c_str(), " %*u: %8x:%4x", &address, &localPort) == 2 && localPort == port &&
            (address == LOOPBACK_LITTLE_ENDIAN || address == LOOPBACK_BIG_ENDIAN || address == EVERY_ADDRESS))
            return true;
    }
    return false;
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

} // namespace dstar
