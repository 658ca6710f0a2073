/*
 * Makes synthetic streams with computed arrival times, so that they read no clock and come out the
 * same on each run. streamOf goes from sequence numbers straight to packets, which lets a test
 * leave numbers out or repeat them. The other path has two stages: textSuperframe and
 * gpsSuperframes yield slow data frame by frame and positionSlowData strings them together, then
 * streamCarrying numbers, times and wraps the result.
 */
#include "testing/test_streams.h"

#include <algorithm>

#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/gps_encoder.h"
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
    std::vector<Arrival> arrivals = {{header, 1000 * NS_PER_MS}, {header, 1000 * NS_PER_MS}};
    int64_t due = 1000 * NS_PER_MS;
    // Time moves on one slot per entry, whatever the number is: for 0, 1, 5 the frames arrive at
    // 1021, 1041 and 1061 ms, while the slow data is asked for by number.
    for (const uint8_t number : numbers) {
        uint8_t slow[SLOW_DATA_LENGTH];
        encoder.slowDataOfFrame(number, slow);
        due += 20 * NS_PER_MS;
        arrivals.push_back({framePacket(number, slow), due + NS_PER_MS});
    }
    // The end frame takes the number and the slot after the last frame's: after 20 it is numbered
    // 0, so its byte is 0x40. numbers must not be empty here, since back() reads its last entry.
    if (ended)
        arrivals.push_back({framePacket(uint8_t(0x40 | ((numbers.back() + 1) % 21))), due + 21 * NS_PER_MS});
    return arrivals;
}

std::vector<uint8_t> numbersFrom(uint8_t first, uint8_t last)
{
    std::vector<uint8_t> numbers;
    // The counter is wider than a byte, so that a last of 255 ends the loop where a byte would
    // wrap to 0; first above last gives an empty list.
    for (unsigned number = first; number <= last; ++number)
        numbers.push_back(uint8_t(number));
    return numbers;
}

std::string sentenceFrom(const StationPosition& station)
{
    std::array<uint8_t, CALLSIGN_LENGTH> myCall;
    fillCallsignField(myCall, "N0CALL B");
    return buildDprsSentence(station, myCall, 12 * 3600 + 34 * 60 + 56);
}

std::string sentenceWithABadCrc(const StationPosition& station)
{
    std::string sentence = sentenceFrom(station);
    sentence[sentence.size() - 2] ^= 0x01;
    return sentence;
}

std::vector<FrameSlowData> textSuperframe()
{
    SlowDataEncoder encoder;
    encoder.setText("HELLO");
    std::vector<FrameSlowData> frames(SUPERFRAME_LENGTH);
    for (unsigned number = 0; number < SUPERFRAME_LENGTH; ++number)
        encoder.slowDataOfFrame(number, frames[number].data());
    return frames;
}

std::vector<FrameSlowData> gpsSuperframes(const std::string& data)
{
    const GpsEncoder encoder(data);
    std::vector<FrameSlowData> frames;
    for (size_t superframe = 0; superframe < encoder.superframeCount(); ++superframe) {
        for (unsigned number = 0; number < SUPERFRAME_LENGTH; ++number) {
            frames.emplace_back();
            encoder.slowDataOfFrame(superframe, number, frames.back().data());
        }
    }
    return frames;
}

std::vector<FrameSlowData> positionSlowData(const std::vector<std::string>& sentences, bool closeLast)
{
    const std::vector<FrameSlowData> text = textSuperframe();
    std::vector<FrameSlowData> frames = text;
    for (size_t i = 0; i < sentences.size(); ++i) {
        const std::vector<FrameSlowData> gps = gpsSuperframes(sentences[i]);
        frames.insert(frames.end(), gps.begin(), gps.end());
        // Text goes between sentences in any case; closeLast decides only about the end. Two
        // sentences with closeLast false give text, GPS, text, GPS.
        if (closeLast || i + 1 < sentences.size())
            frames.insert(frames.end(), text.begin(), text.end());
    }
    return frames;
}

std::vector<Arrival> streamCarrying(const std::vector<FrameSlowData>& slowData)
{
    const Bytes header = headerPacket();
    std::vector<Arrival> arrivals = {{header, 1000 * NS_PER_MS}, {header, 1000 * NS_PER_MS}};
    int64_t due = 1000 * NS_PER_MS;
    for (size_t i = 0; i < slowData.size(); ++i) {
        due += 20 * NS_PER_MS;
        arrivals.push_back(
            {framePacket(uint8_t(i % SUPERFRAME_LENGTH), slowData[i].data()), due + NS_PER_MS});
    }
    // % binds tighter than |, so the number wraps before the flag is added: 43 frames end with
    // number 1, and an empty slowData gives number 0 at 1021 ms.
    arrivals.push_back({framePacket(uint8_t(END_OF_STREAM_FLAG | slowData.size() % SUPERFRAME_LENGTH)),
                        due + 21 * NS_PER_MS});
    return arrivals;
}

} // namespace dstar
