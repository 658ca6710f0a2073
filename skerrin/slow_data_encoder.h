#ifndef SKERRIN_SLOW_DATA_ENCODER_H
#define SKERRIN_SLOW_DATA_ENCODER_H

#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "link/voice_frame.h"

constexpr size_t TEXT_BUFFER_LENGTH = 60;
constexpr size_t MESSAGE_LENGTH = 20;

// Builds the slow-data text message of a superframe (four blocks 0x40 to 0x43 of
// five characters each, then filler) and hands it out three bytes a frame,
// unscrambled, from the start again after the 60th byte.
class SlowDataEncoder {
public:
    SlowDataEncoder();

    // Any text: it is filled with spaces or cut to 20 characters, each sent as the
    // low 8 bits of its code. Starts the hand-out from the first byte.
    void setText(const wxString& text);
    void sync();
    void nextTextBytes(uint8_t* destination);

private:
    std::array<uint8_t, TEXT_BUFFER_LENGTH> textBuffer;
    size_t textPosition;
};

#endif
