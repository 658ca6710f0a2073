#include "testing/datagram_flood.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/callsign.h"
#include "link/packet_layout.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"

namespace dstar {

namespace {

// A small generator of its own per thread, so that the threads share nothing.
class Noise {
public:
    // The state must not be 0, which the xorshift in next would never leave.
    explicit Noise(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) { }
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state);
    }

private:
    uint64_t state;
};

std::vector<uint8_t> floodHeader(uint16_t streamId)
{
    StreamHeader header;
    header.streamId = streamId;
    fillCallsignField(header.myCall, "FLOOD   ");
    fillCallsignField(header.rpt2Call, "N0CALL B");
    std::vector<uint8_t> packet(HEADER_PACKET_LENGTH);
    writeHeaderPacket(header, packet.data());
    return packet;
}

std::vector<uint8_t> floodVoice(uint16_t streamId, uint8_t sequence)
{
    VoiceFrame frame;
    frame.streamId = streamId;
    frame.sequence = sequence;
    std::vector<uint8_t> packet(VOICE_PACKET_LENGTH);
    writeVoicePacket(frame, packet.data());
    return packet;
}

} // namespace

DatagramFlood::DatagramFlood(const Settings& given) : settings(given), stopping(false), sentCount(0)
{
    // send divides by the thread count, so 0 becomes 1 before a thread starts.
    if (settings.threads == 0)
        settings.threads = 1;
    for (unsigned thread = 0; thread < settings.threads; ++thread)
        senders.emplace_back(&DatagramFlood::send, this, thread);
}

DatagramFlood::~DatagramFlood()
{
    stopping = true;
    for (std::thread& sender : senders) {
        if (sender.joinable())
            sender.join();
    }
}

void DatagramFlood::stop()
{
    // With a count the flag stays false and the joins wait for the threads to end by themselves;
    // the destructor sets it in either case.
    if (settings.count == 0)
        stopping = true;
    for (std::thread& sender : senders) {
        if (sender.joinable())
            sender.join();
    }
}

void DatagramFlood::send(unsigned thread)
{
    const unsigned portsHere = std::max(1u, settings.sourcePorts / settings.threads);
    std::vector<int> handles;
    for (unsigned i = 0; i < portsHere; ++i) {
        const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (handle >= 0)
            handles.push_back(handle);
    }
    if (handles.empty())
        return;
    sockaddr_in gateway = {};
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(settings.port);
    gateway.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // This thread's share of the count and of the rate.
    const size_t share = settings.count == 0
        ? 0
        : settings.count / settings.threads + (thread < settings.count % settings.threads ? 1 : 0);
    const double perSecond = double(settings.datagramsPerSecond) / settings.threads;
    Noise noise(thread + 1);
    // Identifiers of new headers: each thread counts through a range of its own.
    uint16_t nextId = uint16_t(thread * (65536 / settings.threads));
    std::vector<unsigned> kinds;
    for (unsigned kind = JUNK; kind <= LARGE_JUNK; kind <<= 1) {
        if (settings.kinds & kind)
            kinds.push_back(kind);
    }
    // Like handles, this list must not be empty: its size divides in a modulo below.
    if (kinds.empty())
        kinds.push_back(JUNK);

    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> datagram;
    for (size_t done = 0; !stopping && (share == 0 || done < share); ++done) {
        if (perSecond > 0) {
            // The time is reckoned from the start, not from the last send, so a late thread
            // catches up. At 30000 a second over 4 threads each sends 7500, and its datagram 3 is
            // due after 400 microseconds.
            const auto due = start + std::chrono::nanoseconds(int64_t(double(done) * 1e9 / perSecond));
            if (due > std::chrono::steady_clock::now())
                std::this_thread::sleep_until(due);
        }
        switch (kinds[done % kinds.size()]) {
        case JUNK:
            datagram.resize(1 + noise.next() % 80);
            for (uint8_t& byte : datagram)
                byte = uint8_t(noise.next());
            break;
        case LARGE_JUNK:
            datagram.assign(65507, uint8_t(noise.next() | 0x80)); // never "DSVT"
            break;
        case CUT:
            datagram = noise.next() % 2 ? floodHeader(uint16_t(noise.next()))
                                        : floodVoice(uint16_t(noise.next()), 0);
            // The new length runs from 1 to one less than the whole packet, so at least one byte
            // is cut.
            datagram.resize(1 + noise.next() % (datagram.size() - 1));
            break;
        case STRAY_VOICE:
            datagram = floodVoice(uint16_t(noise.next()), uint8_t(noise.next() % SUPERFRAME_LENGTH));
            break;
        default:
            // Identifier 0 is skipped: 65535 is followed by 1. With 4 threads the ranges begin at
            // 0, 16384, 32768 and 49152.
            datagram = floodHeader(++nextId == 0 ? ++nextId : nextId);
            break;
        }
        const int handle = handles[done % handles.size()];
        // A failed send still uses up its turn, so sentCount can end below the count asked for.
        if (::sendto(handle, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&gateway),
                     sizeof gateway) == ssize_t(datagram.size()))
            ++sentCount;
    }
    for (const int handle : handles)
        ::close(handle);
}

} // namespace dstar
