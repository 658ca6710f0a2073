// The least a program can do in the programs' place, with no library but the C
// one; its figures are the floor that the benchmarks set the programs' figures against.
//
//   floor_sender            one header-sized datagram to the gateway port, then
//                           a second of rest, so that its memory can be read
//                           (some 17 ms on a clock that runs 60 times faster)
//   floor_sender FRAMES     a stream on the programs' rules: the header twice, then
//                           FRAMES frames on the 20 ms grid read once a pass with a
//                           10 ms sleep after each pass, then the end frame

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/packet_layout.h"

namespace {

constexpr uint8_t END_FLAG = 0x40;
constexpr uint8_t BANDS[3] = {0, 0, 0};

// Ends the program with status 1 where the clock cannot be read.
void readClock(timespec& now)
{
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        std::exit(1);
}

int64_t elapsedMs(const timespec& start)
{
    timespec now;
    readClock(now);
    const int64_t ns =
        (int64_t(now.tv_sec) - start.tv_sec) * 1000000000 + (int64_t(now.tv_nsec) - start.tv_nsec);
    return ns / 1000000;
}

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0 || frames < 0)
        return 1;
    sockaddr_in gateway;
    std::memset(&gateway, 0, sizeof gateway);
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(40000); // the gateway port
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool allSent = true;
    const auto send = [&](const uint8_t* packet, size_t length) {
        allSent = ::sendto(handle, packet, length, 0, reinterpret_cast<const sockaddr*>(&gateway),
                           sizeof gateway) == ssize_t(length) &&
            allSent;
    };

    uint8_t header[HEADER_PACKET_LENGTH] = {};
    writePacketPrefix(header, PACKET_KIND_HEADER, BANDS, 0, HEADER_SEQUENCE_BYTE);
    send(header, sizeof header);
    if (argc < 2) {
        ::close(handle);
        ::sleep(1);
        return allSent ? 0 : 1;
    }
    send(header, sizeof header);

    uint8_t frame[VOICE_PACKET_LENGTH] = {};
    timespec start;
    readClock(start);
    long sent = 0;
    for (;;) {
        const int64_t due = elapsedMs(start) / 20;
        while (sent < due) {
            const bool last = sent == frames;
            writePacketPrefix(frame, PACKET_KIND_VOICE, BANDS, 0, uint8_t(sent % 21) | (last ? END_FLAG : 0));
            send(frame, sizeof frame);
            if (last) {
                ::close(handle);
                return allSent ? 0 : 1;
            }
            ++sent;
        }
        ::usleep(10000);
    }
}
