/*
 * Gives tests a recording that opens with one fixed radio header; for 20 frames the builder is
 * constructed with 21.
 */
#include "testing/test_recording.h"

namespace dstar {

RadioHeader recordedRadio()
{
    RadioHeader radio;
    radio.flags[0] = 0x40;
    radio.rpt2 = "DB0XYZ B";
    radio.rpt1 = "DB0XYZ G";
    radio.my = "DL1ABC  ";
    radio.suffix = "ID51";
    return radio;
}

RecordingBuilder testRecording(uint8_t first, size_t frames)
{
    return RecordingBuilder(uint32_t(frames + 1)).header(recordedRadio()).frames(first, frames);
}

} // namespace dstar
