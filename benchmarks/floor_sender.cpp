// The least a program can do to start and announce a stream: one header-sized
// datagram to the gateway port, with no library but the C one. Its start-up and
// memory are the floor that the benchmarks set the programs' figures against.

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/packet_layout.h"

int main()
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
        return 1;
    sockaddr_in gateway;
    std::memset(&gateway, 0, sizeof gateway);
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(40000); // the gateway port
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t packet[HEADER_PACKET_LENGTH] = {};
    const uint8_t bands[3] = {0, 0, 0};
    writePacketPrefix(packet, PACKET_KIND_HEADER, bands, 0, HEADER_SEQUENCE_BYTE);
    const ssize_t sent =
        ::sendto(handle, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&gateway), sizeof gateway);
    ::close(handle);
    return sent == ssize_t(sizeof packet) ? 0 : 1;
}
