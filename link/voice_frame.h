#ifndef LINK_VOICE_FRAME_H
#define LINK_VOICE_FRAME_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/packet_layout.h"

namespace dstar {

// AMBE voice bytes of a silent frame.
constexpr std::array<uint8_t, VOICE_LENGTH> VOICE_SILENCE = {0x9E, 0x8D, 0x32, 0x88, 0x26,
                                                             0x1A, 0x3F, 0x61, 0xE8};
// The whole payload of an end-of-stream frame.
constexpr std::array<uint8_t, PAYLOAD_LENGTH> END_PATTERN = {0x55, 0x55, 0x55, 0x55, 0xC8, 0x7A,
                                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Bit of the sequence byte that only the end-of-stream frame carries.
constexpr uint8_t END_OF_STREAM_FLAG = 0x40;
// Frames of a superframe, numbered 0 to 20 in the low bits of the sequence byte.
constexpr unsigned SUPERFRAME_LENGTH = 21;
// The bits of the sequence byte that hold the frame's number.
constexpr uint8_t FRAME_NUMBER_MASK = 0x1F;

class UdpEndpoint;

// One 20 ms voice frame of a stream: 9 voice bytes and 3 slow-data bytes, its
// sequence byte as it goes on the wire, and where it is sent. Not copied: a frame
// that changes owner travels as a std::unique_ptr.
class VoiceFrame {
public:
    VoiceFrame();
    VoiceFrame(const VoiceFrame&) = delete;
    VoiceFrame& operator=(const VoiceFrame&) = delete;

    uint8_t sequence;
    uint32_t streamId; // only the low 16 bits travel
    uint8_t band1;
    uint8_t band2;
    uint8_t band3;
    std::array<uint8_t, PAYLOAD_LENGTH> payload; // voice bytes 0..8, slow data 9..11
    uint32_t destAddress;                        // IPv4, network byte order
    uint32_t destPort;                           // only the low 16 bits are used
};

// Writes the 27-byte voice packet into buffer (at least VOICE_PACKET_LENGTH bytes)
// and returns its length.
size_t writeVoicePacket(const VoiceFrame& frame, uint8_t* buffer);

// The frame a 27-byte voice packet carries, with its sequence byte, stream
// identifier and band bytes; null when bytes are not a voice packet.
std::unique_ptr<VoiceFrame> readVoicePacket(const uint8_t* bytes, size_t length);

// Sends the voice packet of frame to the frame's destination through an open
// endpoint. False when it could not be sent (the endpoint has logged why).
bool sendVoiceFrame(UdpEndpoint& endpoint, const VoiceFrame& frame);

// Makes frame the end-of-stream frame that follows a last data frame numbered
// lastFrameNumber (0 to 31): END_PATTERN as payload, and the next number in the
// superframe count (0 after 20 and above) with END_OF_STREAM_FLAG set.
void makeEndOfStream(VoiceFrame& frame, unsigned lastFrameNumber);

} // namespace dstar

#endif
