#ifndef SKERRIN_TEXT_SENDER_H
#define SKERRIN_TEXT_SENDER_H

#include <memory>

#include <wx/string.h>

#include "link/stream_header.h"
#include "link/stream_sender.h"
#include "link/voice_frame.h"
#include "slow_data/gps_encoder.h"
#include "slow_data/position.h"
#include "slow_data/slow_data_encoder.h"

namespace dstar {

// Sends one text message to a repeater through the gateway: the radio header
// twice, silent voice frames on the 20 ms grid whose slow data carries the
// message, and the end-of-stream frame, which leaves with the last frame. header
// and nextFrame give the stream; run sends it, and is called once.
class TextSender {
public:
    // callsign: the normalised repeater callsign (8 characters); message: any
    // text, filled with spaces or cut to 20 characters; station: null for no position.
    TextSender(const wxString& callsign, const wxString& message,
               std::unique_ptr<StationPosition> station = nullptr);

    // True when every datagram of the stream was sent. False when no socket could
    // be opened (nothing is sent) or when some datagram could not be sent: the
    // stream still runs to its end, and each failure has been logged.
    bool run();

    // The header from the repeater's own callsign to everyone (the stream sender
    // fills in the repeater fields).
    std::unique_ptr<StreamHeader> header() const;
    // The next frame, numbered by its place in its superframe; null after the last.
    // Without a position the frames are one superframe of text; with one, the text
    // superframe, the superframes of the station's D-PRS sentence, and the text
    // superframe again, which closes the sentence.
    std::unique_ptr<VoiceFrame> nextFrame();

private:
    // The header, and the sentence from its MY callsign at this moment: the time
    // the stream starts.
    std::unique_ptr<StreamHeader> startStream();

    StreamSender streamSender;
    wxString callsign;
    SlowDataEncoder encoder;
    std::unique_ptr<StationPosition> station;
    std::unique_ptr<GpsEncoder> sentence; // null until the stream starts, and without a position
    unsigned long frameCount;
    unsigned long framesMade = 0;
};

} // namespace dstar

#endif
