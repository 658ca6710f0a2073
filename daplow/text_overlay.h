#ifndef DAPLOW_TEXT_OVERLAY_H
#define DAPLOW_TEXT_OVERLAY_H

#include <wx/string.h>

#include "slow_data/slow_data_encoder.h"

namespace dstar {

class VoiceFrame;

// Lays a text message over replayed frames, so that radios show it while the
// recording plays: frames 1 to 20 of each superframe carry the text's slow data;
// frame 0 (the sync) and numbers above 20 keep their recorded slow data; the voice
// bytes are never touched.
class TextOverlay {
public:
    // Any text: filled with spaces or cut to 20 characters, as skerrin sends it.
    explicit TextOverlay(const wxString& text);

    // Where the frame stands in its superframe comes from its own sequence number
    // (the low five bits), so a recording that starts mid-superframe or skips
    // numbers still carries a whole message.
    void layOver(VoiceFrame& frame);

private:
    SlowDataEncoder encoder;
};

} // namespace dstar

#endif
