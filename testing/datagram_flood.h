#ifndef TESTING_DATAGRAM_FLOOD_H
#define TESTING_DATAGRAM_FLOOD_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "link/gateway_address.h"

namespace dstar {

// A hostile neighbour of the gateway port: threads that send, from many source
// ports of 127.0.0.1, junk, link packets cut short, voice packets of streams
// that never began and headers with ever new stream identifiers, at a steady
// rate, until a count is sent or the flood is stopped. Its headers say my call
// "FLOOD", so that a test tells its streams from a real one.
class DatagramFlood {
public:
    enum Kind : unsigned {
        JUNK = 1,        // 1 to 80 bytes that are not a link packet
        CUT = 2,         // a header or voice packet without its last bytes
        STRAY_VOICE = 4, // a voice packet of a stream whose header never came
        NEW_HEADER = 8,  // a whole header packet of a new stream identifier
        ALL = 15,
    };
    struct Settings {
        uint16_t port = GATEWAY_PORT;
        unsigned datagramsPerSecond = 30000; // 0: as fast as the threads can send
        size_t count = 0;                    // 0: until stopped
        unsigned threads = 4;
        unsigned sourcePorts = 40; // spread over the threads
        unsigned kinds = ALL;      // taken in turn
    };

    explicit DatagramFlood(const Settings& settings);
    ~DatagramFlood(); // stops it
    DatagramFlood(const DatagramFlood&) = delete;
    DatagramFlood& operator=(const DatagramFlood&) = delete;

    // Waits until the count is sent (at once when there is none), then stops.
    void stop();
    // Datagrams sent so far (sendto took them).
    size_t sent() const { return sentCount.load(); }

private:
    void send(unsigned thread);

    Settings settings;
    std::atomic<bool> stopping;
    std::atomic<size_t> sentCount;
    std::vector<std::thread> senders;
};

} // namespace dstar

#endif
