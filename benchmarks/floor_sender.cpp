// The least a program can do in the programs' place, with no library but the C
// one; its figures are the floor that the benchmarks set the programs' figures against.
//
//   floor_sender                  one header-sized datagram to the gateway port, then
//                                 a second of rest, so that its memory can be read
//                                 (some 17 ms on a clock that runs 60 times faster)
//   floor_sender FRAMES           a stream: the header twice, then FRAMES frames on
//                                 the 20 ms grid of the monotonic clock, read once a
//                                 pass, with a 10 ms sleep after each pass, then the
//                                 end frame
//   floor_sender FRAMES deadline  the same stream, but each pass sleeps until the
//                                 next frame is due (an absolute sleep on the
//                                 monotonic clock), however long that is

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/packet_layout.h"

using namespace dstar;

namespace {

constexpr uint8_t END_FLAG = 0x40;
constexpr uint8_t BANDS[3] = {0, 0, 0};

constexpr int64_t PERIOD_NS = 20000000;
constexpr int64_t SLEEP_NS = 10000000;

int64_t monotonicNs()
{
    timespec now;
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        std::exit(1); // a clock that cannot be read ends the run as a failure
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleepUntil(int64_t ns)
{
    timespec deadline;
    deadline.tv_sec = time_t(ns / 1000000000);
    deadline.tv_nsec = long(ns % 1000000000);
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    const bool toDeadline = argc > 2 && std::strcmp(argv[2], "deadline") == 0;
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0 || frames < 0 || (argc > 2 && !toDeadline))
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
    const int64_t startNs = monotonicNs();
    long sent = 0;
    for (;;) {
        const int64_t elapsedNs = monotonicNs() - startNs;
        const int64_t due = elapsedNs / PERIOD_NS;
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
        sleepUntil(startNs + (toDeadline ? (due + 1) * PERIOD_NS : elapsedNs + SLEEP_NS));
    }
}
