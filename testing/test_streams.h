#ifndef TESTING_TEST_STREAMS_H
#define TESTING_TEST_STREAMS_H

#include <cstdint>
#include <vector>

#include "testing/bytes.h"

namespace dstar {

// Streams for the tests of the stream report, built packet by packet with the
// times they arrive at.

constexpr uint16_t STREAM = 0x1234;

struct Arrival {
    Bytes packet;
    int64_t receivedNs;
};

// A header packet from N0CALL B with suffix INFO.
Bytes headerPacket(uint16_t stream = STREAM);
// A voice packet with this sequence byte, and these slow-data bytes (zero for none).
Bytes framePacket(uint8_t sequence, const uint8_t* slowData = nullptr, uint16_t stream = STREAM);
// Two header copies at 1000 ms, then frames numbered as given, each 1 ms after
// its due time, carrying the slow data of the text superframe of "HELLO"; then
// the end frame, 1 ms after its slot, when ended.
std::vector<Arrival> streamOf(const std::vector<uint8_t>& numbers, bool ended,
                              const Bytes& header = headerPacket());
std::vector<uint8_t> numbersFrom(uint8_t first, uint8_t last);

} // namespace dstar

#endif
