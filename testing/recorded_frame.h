#ifndef TESTING_RECORDED_FRAME_H
#define TESTING_RECORDED_FRAME_H

#include <cstdint>
#include <string>

#include "link/voice_frame.h"

namespace dstar {

// A voice frame as a recording gives it, for the tests of what daplow lays over
// it: voice bytes 01 to 09 and slow data 0A 0B 0C, which begins no text block.

// Makes frame a recorded one numbered sequence.
void makeRecorded(VoiceFrame& frame, uint8_t sequence);
// Its voice bytes and its slow data, in the form of hexText.
extern const char RECORDED_VOICE[];
extern const char RECORDED_SLOW_DATA[];

// A frame's voice bytes and its slow data in the form of hexText.
std::string voiceHexOf(const VoiceFrame& frame);
std::string slowDataHexOf(const VoiceFrame& frame);

} // namespace dstar

#endif
