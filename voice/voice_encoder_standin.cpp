// A stand-in for the encoder until it is built: every frame is the silence frame.

#include "voice/voice_encoder.h"

#include <algorithm>
#include <array>

namespace dstar {

class VoiceAnalysis { };

namespace {
constexpr std::array<uint8_t, AMBE_FRAME_BYTES> SILENCE_FRAME = {0x9E, 0x8D, 0x32, 0x88, 0x26,
                                                                 0x1A, 0x3F, 0x61, 0xE8};
} // namespace

VoiceEncoder::VoiceEncoder() : state_(new VoiceAnalysis)
{
}

VoiceEncoder::~VoiceEncoder() = default;

void VoiceEncoder::encode(const float*, uint8_t* frame)
{
    std::copy(SILENCE_FRAME.begin(), SILENCE_FRAME.end(), frame);
}

} // namespace dstar
