#include "link/stream_sender.h"

#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/stop_signals.h"
#include "link/stream_id.h"

#include <utility>

namespace dstar {

void routeToRepeater(StreamHeader& header, const wxString& repeater)
{
    fillCallsignField(header.rpt1Call, gatewayCallsignOf(repeater));
    fillCallsignField(header.rpt2Call, repeater);
}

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
    routeToRepeater(*header, repeater);
    header->destAddress = gatewayAddress;
    header->destPort = gatewayPort;
    if (caughtStopSignal() != 0) {
        endpoint.close();
        return false;
    }
    allSent = sendHeader(endpoint, *header);
    header.reset();

    FrameClock clock;
    clock.start();
    unsigned long framesSent = 0;
    // A stop signal is looked for before each frame and right before each sleep,
    // and it cuts the sleep short. One that comes between the last look and the
    // start of the sleep lets the sleep run to the next slot, where the end frame
    // then leaves in place of that slot's frame: it is never more than one slot late.
    for (;;) {
        const unsigned long due = clock.slotsDue();
        while (framesSent < due) {
            if (caughtStopSignal() != 0) {
                endStream();
                return allSent;
            }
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
        if (caughtStopSignal() != 0) {
            endStream();
            return allSent;
        }
        if (passWatcher)
            passWatcher(framesSent);
        clock.idle();
    }
}

void StreamSender::watchPasses(PassWatcher watcher)
{
    passWatcher = std::move(watcher);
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
