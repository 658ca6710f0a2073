#ifndef DAPLOW_VOICE_SENDER_H
#define DAPLOW_VOICE_SENDER_H

#include <memory>

#include <wx/string.h>

#include "daplow/position_overlay.h"
#include "daplow/text_overlay.h"
#include "link/stream_sender.h"
#include "link/voice_frame.h"

namespace dstar {

class InputSequence;

// Replays an opened input sequence to a repeater through the gateway as one
// stream: its header (the first recording's), re-addressed to the repeater, twice;
// every frame on the 20 ms grid, restamped with this run's stream identifier and
// its end-of-stream flag cleared, and a text message or a position laid over its
// slow data when there is an overlay; then, in the slot after the last, an end frame numbered
// after it. The sequence is not owned and must outlive the sender; run is called
// once.
class VoiceSender {
public:
    // callsign: the normalised repeater callsign (8 characters); textOverlay: null
    // for the recorded slow data as it is; positionOverlay: null for no position,
    // else it takes the place of textOverlay (which it may own itself) and its
    // sentence is built when the header is sent.
    VoiceSender(const wxString& callsign, InputSequence& inputSequence,
                std::unique_ptr<TextOverlay> textOverlay = nullptr,
                std::unique_ptr<PositionOverlay> positionOverlay = nullptr);

    // True when every datagram of the stream was sent. False when no socket could be
    // opened or the first recording's header was refused (nothing is sent), or when
    // some datagram could not be sent: the stream still ran to its end, and each
    // failure has been logged.
    bool run();

    // The stream's header, its position sentence (if any) made at this moment;
    // null where the sequence refused it. Once, before nextFrame.
    std::unique_ptr<StreamHeader> startStream();
    // The next frame as it is sent, or null when the sequence is spent.

    std::unique_ptr<VoiceFrame> nextFrame();

    // The position overlay given, to tell after run whether its sentence went out; null for none.
    const PositionOverlay* position() const { return positionOverlay.get(); }

private:
    StreamSender streamSender;
    InputSequence& inputSequence;
    std::unique_ptr<TextOverlay> textOverlay;
    std::unique_ptr<PositionOverlay> positionOverlay;
};

} // namespace dstar

#endif
