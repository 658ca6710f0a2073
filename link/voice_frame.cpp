/*
 * Turns voice frames into 27-byte datagrams and back, and sends them. Writer and reader use the
 * same offsets, so a frame read back writes the same bytes again. The destination is no part of
 * the packet: a frame that was read keeps the constructor's zeros there until the caller fills
 * them in.
 */
#include "link/voice_frame.h"

#include <algorithm>

#include "link/udp_endpoint.h"

namespace dstar {

VoiceFrame::VoiceFrame()
    : sequence(0), streamId(0), band1(0x00), band2(0x02), band3(0x01), payload{}, destAddress(0), destPort(0)
{
}

size_t writeVoicePacket(const VoiceFrame& frame, uint8_t* buffer)
{
    writePacketPrefix(buffer, PACKET_KIND_VOICE, {frame.band1, frame.band2, frame.band3}, frame.streamId,
                      frame.sequence);
    std::copy(frame.payload.begin(), frame.payload.end(), buffer + VOICE_OFFSET);
    return VOICE_PACKET_LENGTH;
}

std::unique_ptr<VoiceFrame> readVoicePacket(const uint8_t* bytes, size_t length)
{
    // Must come first: the reads below use fixed offsets and do no length check of their own.
    if (!isPacketOfKind(bytes, length, PACKET_KIND_VOICE))
        return nullptr;
    std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
    frame->sequence = bytes[SEQUENCE_OFFSET];
    frame->streamId = packetStreamId(bytes);
    frame->band1 = bytes[BAND_OFFSET];
    frame->band2 = bytes[BAND_OFFSET + 1];
    frame->band3 = bytes[BAND_OFFSET + 2];
    std::copy(bytes + VOICE_OFFSET, bytes + VOICE_OFFSET + PAYLOAD_LENGTH, frame->payload.begin());
    return frame;
}

bool sendVoiceFrame(UdpEndpoint& endpoint, const VoiceFrame& frame)
{
    uint8_t packet[VOICE_PACKET_LENGTH];
    const size_t length = writeVoicePacket(frame, packet);
    return endpoint.write(packet, static_cast<unsigned>(length), frame.destAddress, frame.destPort);
}

void makeEndOfStream(VoiceFrame& frame, unsigned lastFrameNumber)
{
    unsigned number = lastFrameNumber + 1;
    // After frame 19 the number is 20, so the sequence byte is 0x54; after 20 it wraps to 0 and
    // gives 0x40.
    if (number >= SUPERFRAME_LENGTH)
        number = 0;
    frame.payload = END_PATTERN;
    frame.sequence = static_cast<uint8_t>(number | END_OF_STREAM_FLAG);
}

} // namespace dstar
