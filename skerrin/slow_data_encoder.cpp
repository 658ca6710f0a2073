/*
 * Lays a message out once as a 60-byte cycle, which nextTextBytes then reads through a cursor that
 * setText and sync put back to the start.
 */
#include "skerrin/slow_data_encoder.h"

#include <algorithm>

namespace {
constexpr size_t BLOCK_COUNT = 4;
constexpr size_t BLOCK_TEXT_LENGTH = 5;
constexpr uint8_t FIRST_BLOCK_MARKER = 0x40;
constexpr size_t BYTES_PER_FRAME = 3;
} // namespace

SlowDataEncoder::SlowDataEncoder() : textPosition(0)
{
    textBuffer.fill(SLOW_DATA_FILLER);
}

void SlowDataEncoder::setText(const wxString& text)
{
    // The blocks below overwrite 4 * (1 + 5) = 24 bytes; the other 36 keep this filler, whatever
    // text was set before.
    textBuffer.fill(SLOW_DATA_FILLER);
    wxString padded = text;
    padded.resize(MESSAGE_LENGTH, ' ');

    size_t position = 0;
    for (size_t block = 0; block < BLOCK_COUNT; ++block) {
        textBuffer[position++] = static_cast<uint8_t>(FIRST_BLOCK_MARKER + block);
        for (size_t i = 0; i < BLOCK_TEXT_LENGTH; ++i)
            textBuffer[position++] =
                static_cast<uint8_t>(padded[block * BLOCK_TEXT_LENGTH + i].GetValue() & 0xFF);
    }
    textPosition = 0;
}

void SlowDataEncoder::sync()
{
    textPosition = 0;
}

void SlowDataEncoder::nextTextBytes(uint8_t* destination)
{
    std::copy_n(textBuffer.begin() + textPosition, BYTES_PER_FRAME, destination);
    textPosition += BYTES_PER_FRAME;
    // 60 is a multiple of 3, so the cursor meets the end exactly, after 20 calls, and no copy runs
    // past the buffer.
    if (textPosition >= TEXT_BUFFER_LENGTH)
        textPosition = 0;
}
