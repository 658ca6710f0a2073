#ifndef SKERRIN_TEXT_SENDER_H
#define SKERRIN_TEXT_SENDER_H

#include <memory>

#include <wx/string.h>

#include "link/stream_header.h"
#include "link/stream_sender.h"
#include "link/voice_frame.h"
#include "slow_data/slow_data_encoder.h"

namespace dstar {

// Sends one text message to a repeater through the gateway as one superframe: the
// radio header twice, 21 silent voice frames on the 20 ms grid whose slow data
// carries the message, and the end-of-stream frame, which leaves with frame 20.
// header and nextFrame give the stream; run sends it, and is called once.
class TextSender {
public:
    // callsign: the normalised repeater callsign (8 characters); message: the text
    // of 20 characters, sent as given.
    TextSender(const wxString& callsign, const wxString& message);

    // True when every datagram of the stream was sent. False when no socket could
    // be opened (nothing is sent) or when some datagram could not be sent: the
    // stream still runs to its end, and each failure has been logged.
    bool run();

    // The header from the repeater's own callsign to everyone (the stream sender
    // fills in the repeater fields).
    std::unique_ptr<StreamHeader> header() const;
    // Frame n of the superframe, numbered n, at the nth call; null after frame 20.
    std::unique_ptr<VoiceFrame> nextFrame();

private:
    StreamSender streamSender;
    wxString callsign;
    SlowDataEncoder encoder;
    unsigned framesMade = 0;
};

} // namespace dstar

#endif
