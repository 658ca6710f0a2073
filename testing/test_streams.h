#ifndef TESTING_TEST_STREAMS_H
#define TESTING_TEST_STREAMS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/packet_layout.h"
#include "slow_data/position.h"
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

// The slow data of one frame, as sent.
using FrameSlowData = std::array<uint8_t, SLOW_DATA_LENGTH>;

// The D-PRS sentence of a station as headerPacket's MY callsign (N0CALL B) sends
// it at 12:34:56 UTC, from the library's builder.
std::string sentenceFrom(const StationPosition& station);
// The same, with the byte before its carriage return (the comment's last, or
// the symbol's code) changed after its check value was made: its CRC fails.
std::string sentenceWithABadCrc(const StationPosition& station);
// The text superframe of "HELLO".
std::vector<FrameSlowData> textSuperframe();
// The superframes of GPS data that carry data, from the library's GPS encoder.
std::vector<FrameSlowData> gpsSuperframes(const std::string& data);
// The slow data of a stream that carries sentences as skerrin sends a position:
// the text superframe, then for each sentence its GPS superframes and the text
// superframe again, which closes it; the last one stays open where closeLast is
// false, as at the end of a replay.
std::vector<FrameSlowData> positionSlowData(const std::vector<std::string>& sentences, bool closeLast = true);
// Two header copies at 1000 ms, then a frame carrying each slow data, numbered
// 0 to 20 over and over and timed as streamOf's, then the end frame.
std::vector<Arrival> streamCarrying(const std::vector<FrameSlowData>& slowData);

} // namespace dstar

#endif
