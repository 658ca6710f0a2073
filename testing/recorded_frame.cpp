/*
 * Fills a voice frame with counting bytes and gives its two parts as hex, to compare with the
 * constant texts.
 */
#include "testing/recorded_frame.h"

#include "link/packet_layout.h"
#include "testing/bytes.h"

namespace dstar {

// Follows from the fill in makeRecorded: index 8 holds 09, the last voice byte.
const char RECORDED_VOICE[] = "01 02 03 04 05 06 07 08 09";
const char RECORDED_SLOW_DATA[] = "0A 0B 0C";

void makeRecorded(VoiceFrame& frame, uint8_t sequence)
{
    frame.sequence = sequence;
    for (size_t i = 0; i < frame.payload.size(); ++i)
        frame.payload[i] = uint8_t(i + 1);
}

std::string voiceHexOf(const VoiceFrame& frame)
{
    return hexText(Bytes(frame.payload.begin(), frame.payload.begin() + VOICE_LENGTH));
}

std::string slowDataHexOf(const VoiceFrame& frame)
{
    return hexText(Bytes(frame.payload.begin() + VOICE_LENGTH, frame.payload.end()));
}

} // namespace dstar
