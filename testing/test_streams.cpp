#include "testing/test_streams.h"

#include <algorithm>

#include "link/callsign.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_encoder.h"
#include "testing/stream_checks.h"

namespace dstar {

Bytes headerPacket(uint16_t stream)
{
    StreamHeader header;
    header.streamId = stream;
    fillCallsignField(header.myCall, "N0CALL B");
    fillCallsignField(header.mySuffix, "INFO");
    Bytes packet(HEADER_PACKET_LENGTH);
    writeHeaderPacket(header, packet.data());
    return packet;
}

Bytes framePacket(uint8_t sequence, const uint8_t* slowData, uint16_t stream)
{
    VoiceFrame frame;
    frame.streamId = stream;
    frame.sequence = sequence;
    if (slowData != nullptr)
        std::copy(slowData, slowData + SLOW_DATA_LENGTH, frame.payload.begin() + VOICE_LENGTH);
    Bytes packet(VOICE_PACKET_LENGTH);
    writeVoicePacket(frame, packet.data());
    return packet;
}

std::vector<Arrival> streamOf(const std::vector<uint8_t>& numbers, bool ended, const Bytes& header)
{
    SlowDataEncoder encoder;
    encoder.setText("HELLO");
    std::vector<Arrival> arrivals = {{header, 1000 * MS}, {header, 1000 * MS}};
    int64_t due = 1000 * MS;
    for (const uint8_t number : numbers) {
        uint8_t slow[SLOW_DATA_LENGTH];
        encoder.slowDataOfFrame(number, slow);
        due += 20 * MS;
        arrivals.push_back({framePacket(number, slow), due + MS});
    }
    if (ended)
        arrivals.push_back({framePacket(uint8_t(0x40 | ((numbers.back() + 1) % 21))), due + 21 * MS});
    return arrivals;
}

std::vector<uint8_t> numbersFrom(uint8_t first, uint8_t last)
{
    std::vector<uint8_t> numbers;
    for (unsigned number = first; number <= last; ++number)
        numbers.push_back(uint8_t(number));
    return numbers;
}

} // namespace dstar
