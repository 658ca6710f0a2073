#include "link/stream_sender.h"

#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/stream_id.h"

namespace dstar {

StreamSender::StreamSender(const wxString& repeater, unsigned gatewayPort)
    : endpoint(wxEmptyString), repeater(repeater), gatewayPort(gatewayPort)
{
}

bool StreamSender::run(const HeaderSource& headerSource, const FrameSource& frameSource,
                       unsigned long frameLimit)
{
    if (!endpoint.open())
        return false;

    gatewayAddress = UdpEndpoint::lookup(GATEWAY_HOST);
    streamId = drawStreamId();

    std::unique_ptr<StreamHeader> header = headerSource();
    if (!header) {
        endpoint.close();
        return false;
    }
    header->streamId = streamId;
    fillCallsignField(header->rpt1Call, gatewayCallsignOf(repeater));
    fillCallsignField(header->rpt2Call, repeater);
    header->destAddress = gatewayAddress;
    header->destPort = gatewayPort;
    allSent = sendHeader(endpoint, *header);
    header.reset();

    FrameClock clock;
    clock.start();
    unsigned long framesSent = 0;
    for (;;) {
        const unsigned long due = clock.slotsDue();
        while (framesSent < due) {
            const std::unique_ptr<VoiceFrame> frame = frameSource();
            if (!frame) {
                endStream();
                return allSent;
            }
            send(*frame);
            lastFrameNumber = frame->sequence & FRAME_NUMBER_MASK;
            ++framesSent;
            if (framesSent == frameLimit) {
                endStream();
                return allSent;
            }
        }
        clock.idle();
    }
}

void StreamSender::send(VoiceFrame& frame)
{
    frame.streamId = streamId;
    frame.destAddress = gatewayAddress;
    frame.destPort = gatewayPort;
    if (!sendVoiceFrame(endpoint, frame))
        allSent = false;
}

void StreamSender::endStream()
{
    VoiceFrame end;
    makeEndOfStream(end, lastFrameNumber);
    send(end);
    endpoint.close();
}

} // namespace dstar
