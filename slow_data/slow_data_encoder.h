#ifndef SLOW_DATA_SLOW_DATA_ENCODER_H
#define SLOW_DATA_SLOW_DATA_ENCODER_H

#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "slow_data/slow_data_layout.h"

namespace dstar {

// Builds the slow-data text message of a superframe (four blocks 0x40 to 0x43 of
// five characters each, then filler). slowDataOfFrame gives the three bytes that
// frame n of a superframe carries, as sent; sync and nextTextBytes hand out the
// text buffer itself, three bytes at a time and unscrambled, from the start again
// after the 60th byte.
class SlowDataEncoder {
public:
    SlowDataEncoder();

    // Any text: it is filled with spaces or cut to 20 characters, each sent as the
    // low 8 bits of its code. Starts the hand-out from the first byte.
    void setText(const wxString& text);
    // The slow data of the frame numbered frameNumber (0 to 20) of a superframe:
    // SLOW_DATA_SYNC for frame 0, else its three bytes of the text buffer,
    // scrambled. Leaves the hand-out after that frame's bytes.
    void slowDataOfFrame(unsigned frameNumber, uint8_t* destination);
    void sync();
    void nextTextBytes(uint8_t* destination);

private:
    std::array<uint8_t, TEXT_BUFFER_LENGTH> textBuffer;
    size_t textPosition;
};

} // namespace dstar

#endif
