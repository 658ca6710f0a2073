#ifndef SKERRIN_TEXT_SENDER_H
#define SKERRIN_TEXT_SENDER_H

#include <wx/string.h>

#include "link/udp_endpoint.h"

namespace dstar {

// Sends one text message to a repeater through the gateway as one superframe: the
// radio header twice, 21 silent voice frames on the 20 ms grid whose slow data
// carries the message, and the end-of-stream frame. run is called once.
class TextSender {
public:
    // callsign: the normalised repeater callsign (8 characters); message: the text
    // of 20 characters, sent as given.
    TextSender(const wxString& callsign, const wxString& message);

    // True when every datagram of the stream was sent. False when no socket could
    // be opened (nothing is sent) or when some datagram could not be sent: the
    // stream still runs to its end, and each failure has been logged.
    bool run();

private:
    UdpEndpoint endpoint;
    wxString callsign;
    wxString message;
};

} // namespace dstar

#endif
