/*
 * Turns a message text into a 60-byte buffer and deals it out three bytes a frame. setText lays
 * out the buffer, and slowDataOfFrame places textPosition by the frame number, then takes the
 * bytes through nextTextBytes and scrambles them. sync and nextTextBytes share that same
 * textPosition, so a call of slowDataOfFrame moves their hand-out too.
 */
#include "slow_data/slow_data_encoder.h"

#include <algorithm>

#include "link/voice_frame.h"

namespace dstar {

namespace {
constexpr size_t BYTES_PER_FRAME = SLOW_DATA_LENGTH;
} // namespace

SlowDataEncoder::SlowDataEncoder() : textPosition(0)
{
    textBuffer.fill(SLOW_DATA_FILLER);
}

void SlowDataEncoder::setText(const wxString& text)
{
    textBuffer.fill(SLOW_DATA_FILLER);
    wxString padded = text;
    padded.resize(MESSAGE_LENGTH, ' ');

    size_t position = 0;
    for (size_t block = 0; block < MESSAGE_PART_COUNT; ++block) {
        textBuffer[position++] = static_cast<uint8_t>(MESSAGE_BLOCK_KIND + block);
        for (size_t i = 0; i < MESSAGE_PART_LENGTH; ++i)
            textBuffer[position++] =
                static_cast<uint8_t>(padded[block * MESSAGE_PART_LENGTH + i].GetValue() & 0xFF);
    }
    textPosition = 0;
}

void SlowDataEncoder::slowDataOfFrame(unsigned frameNumber, uint8_t* destination)
{
    const unsigned number = frameNumber % SUPERFRAME_LENGTH;
    if (number == 0) {
        std::copy(SLOW_DATA_SYNC.begin(), SLOW_DATA_SYNC.end(), destination);
        sync();
        return;
    }
    // Set from the number alone, so frames may be asked for in any order: frame 5 starts at (5 -
    // 1) * 3 = 12, the first byte of block 0x42.
    textPosition = (number - 1) * BYTES_PER_FRAME;
    nextTextBytes(destination);
    scrambleSlowData(destination);
}

void SlowDataEncoder::sync()
{
    textPosition = 0;
}

void SlowDataEncoder::nextTextBytes(uint8_t* destination)
{
    std::copy_n(textBuffer.begin() + textPosition, BYTES_PER_FRAME, destination);
    textPosition += BYTES_PER_FRAME;
    if (textPosition >= TEXT_BUFFER_LENGTH)
        textPosition = 0;
}

} // namespace dstar
