#include "daplow/voice_sender.h"

#include <memory>
#include <utility>

#include "daplow/recording_sequence.h"
#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/stream_header.h"
#include "link/stream_id.h"
#include "link/voice_frame.h"

namespace dstar {

VoiceSender::VoiceSender(const wxString& callsign, RecordingSequence& recordingSequence,
                         std::unique_ptr<TextOverlay> textOverlay)
    : endpoint(wxEmptyString), callsign(callsign), recordingSequence(recordingSequence),
      textOverlay(std::move(textOverlay))
{
}

bool VoiceSender::run()
{
    if (!endpoint.open())
        return false;

    const uint32_t gatewayAddress = UdpEndpoint::lookup(GATEWAY_HOST);
    const uint16_t streamId = drawStreamId();

    std::unique_ptr<StreamHeader> header = recordingSequence.takeHeader();
    if (!header) {
        endpoint.close(); // the reader has logged why the header was refused
        return false;
    }
    header->streamId = streamId;
    fillCallsignField(header->rpt1Call, gatewayCallsignOf(callsign));
    fillCallsignField(header->rpt2Call, callsign);
    header->destAddress = gatewayAddress;
    header->destPort = GATEWAY_PORT;
    bool allSent = sendHeader(endpoint, *header);
    header.reset();

    const auto send = [&](VoiceFrame& frame) {
        frame.streamId = streamId;
        frame.destAddress = gatewayAddress;
        frame.destPort = GATEWAY_PORT;
        if (!sendVoiceFrame(endpoint, frame))
            allSent = false;
    };

    FrameClock clock;
    clock.start();
    unsigned long frameCount = 0;
    unsigned lastFrameNumber = 0;
    for (;;) {
        const unsigned long due = clock.slotsDue();
        while (frameCount < due) {
            const std::unique_ptr<VoiceFrame> frame = recordingSequence.next();
            if (!frame) {
                VoiceFrame end;
                makeEndOfStream(end, lastFrameNumber);
                send(end);
                endpoint.close();
                return allSent;
            }
            lastFrameNumber = frame->sequence & FRAME_NUMBER_MASK;
            frame->sequence &= static_cast<uint8_t>(~END_OF_STREAM_FLAG);
            if (textOverlay)
                textOverlay->layOver(*frame);
            send(*frame);
            ++frameCount;
        }
        clock.idle();
    }
}

} // namespace dstar
