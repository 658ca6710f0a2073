#include "skerrin/text_sender.h"

#include <algorithm>

#include "link/callsign.h"
#include "link/frame_clock.h"
#include "link/stream_header.h"
#include "link/stream_id.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_encoder.h"

namespace dstar {

namespace {
constexpr char YOUR_CALL[] = "CQCQCQ  ";
constexpr char MY_SUFFIX[] = "INFO";
} // namespace

TextSender::TextSender(const wxString& callsign, const wxString& message)
    : endpoint(wxEmptyString), callsign(callsign), message(message)
{
}

bool TextSender::run()
{
    if (!endpoint.open())
        return false;

    const uint32_t gatewayAddress = UdpEndpoint::lookup(GATEWAY_HOST);
    const uint16_t streamId = drawStreamId();

    StreamHeader header;
    header.streamId = streamId;
    fillCallsignField(header.myCall, callsign);
    fillCallsignField(header.mySuffix, MY_SUFFIX);
    fillCallsignField(header.rpt1Call, gatewayCallsignOf(callsign));
    fillCallsignField(header.rpt2Call, callsign);
    fillCallsignField(header.yourCall, YOUR_CALL);
    header.destAddress = gatewayAddress;
    header.destPort = GATEWAY_PORT;
    bool allSent = sendHeader(endpoint, header);

    SlowDataEncoder encoder;
    encoder.setText(message);
    VoiceFrame frame;
    frame.streamId = streamId;
    frame.destAddress = gatewayAddress;
    frame.destPort = GATEWAY_PORT;
    const auto send = [&]() {
        if (!sendVoiceFrame(endpoint, frame))
            allSent = false;
    };

    FrameClock clock;
    clock.start();
    unsigned n = 0;
    for (;;) {
        const unsigned long due = clock.slotsDue();
        while (n < due) {
            std::copy(VOICE_SILENCE.begin(), VOICE_SILENCE.end(), frame.payload.begin());
            encoder.slowDataOfFrame(n, frame.payload.data() + VOICE_LENGTH);
            frame.sequence = static_cast<uint8_t>(n);
            send();
            ++n;
            if (n == SUPERFRAME_LENGTH) {
                makeEndOfStream(frame, SUPERFRAME_LENGTH - 1);
                send();
                endpoint.close();
                return allSent;
            }
        }
        clock.idle();
    }
}

} // namespace dstar
