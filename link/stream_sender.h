#ifndef LINK_STREAM_SENDER_H
#define LINK_STREAM_SENDER_H

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <wx/string.h>

#include "link/stream_header.h"
#include "link/udp_endpoint.h"
#include "link/voice_frame.h"

namespace dstar {

// Routes a header to a repeater through the gateway on this host: repeater 1 the
// gateway of repeater (link/callsign.h), repeater 2 the repeater itself.
void routeToRepeater(StreamHeader& header, const wxString& repeater);

// Sends one stream to a repeater through the gateway on this host: the radio
// header twice, one frame in each 20 ms slot (every overdue slot at once after a
// stall), then the end frame numbered after the last frame sent. It owns the
// socket, draws the stream identifier and addresses what the program's sources
// give; a stop signal noted (link/stop_signals.h) ends the stream early.
class StreamSender {
public:
    // The stream's radio header, asked for once the socket is open; null refuses the
    // stream (the source has logged why). Its repeater fields, stream identifier and
    // destination are the sender's.
    using HeaderSource = std::function<std::unique_ptr<StreamHeader>()>;
    // The frame for the next slot (its sequence byte, band bytes and payload), or
    // null at the end of the stream. Its stream identifier and destination are the
    // sender's.
    using FrameSource = std::function<std::unique_ptr<VoiceFrame>()>;
    static constexpr unsigned long NO_FRAME_LIMIT = std::numeric_limits<unsigned long>::max();
    // Told, at the end of each pass and before its sleep, how many frames have
    // been sent in all: what a test counts a pass's frames by.
    using PassWatcher = std::function<void(unsigned long framesSent)>;

    // repeater: the normalised repeater callsign (8 characters); gatewayPort: where
    // the gateway listens on this host.
    explicit StreamSender(const wxString& repeater, unsigned gatewayPort = GATEWAY_PORT);

    // Sends the stream: a frame is asked for in each slot until the source has none
    // left, or until frameLimit (1 or more) have been sent, and then the end frame
    // leaves in the pass of the last; a stop signal noted before a frame or a sleep
    // ends it there, with the end frame. True when every datagram was sent. False
    // when no socket could be opened, the header was refused or a stop signal came
    // before it (nothing is sent), or when some datagram could not be sent: the
    // stream still ran to its end, and each failure has been logged. Called once.
    bool run(const HeaderSource& headerSource, const FrameSource& frameSource,
             unsigned long frameLimit = NO_FRAME_LIMIT);
    // Has passWatcher told of each pass of the next run (none by default).
    void watchPasses(PassWatcher passWatcher);

private:
    void send(VoiceFrame& frame);
    // Sends the end frame after the last frame sent and closes the socket.
    void endStream();

    UdpEndpoint endpoint;
    wxString repeater;
    unsigned gatewayPort;
    uint32_t gatewayAddress = ADDRESS_NONE;
    uint16_t streamId = 0;
    unsigned lastFrameNumber = 0; // of the last frame sent, 0 before the first
    bool allSent = true;
    PassWatcher passWatcher;
};

} // namespace dstar

#endif
