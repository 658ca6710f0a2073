/*
 * Overwrites the slow data behind a frame's voice bytes with a text's, choosing the part by the
 * frame's own number.
 */
#include "daplow/text_overlay.h"

#include "link/voice_frame.h"

namespace dstar {

TextOverlay::TextOverlay(const wxString& text)
{
    encoder.setText(text);
}

void TextOverlay::layOver(VoiceFrame& frame)
{
    const unsigned number = frame.sequence & FRAME_NUMBER_MASK;
    if (number == 0 || number >= SUPERFRAME_LENGTH)
        return;
    encoder.slowDataOfFrame(number, frame.payload.data() + VOICE_LENGTH);
}

} // namespace dstar
