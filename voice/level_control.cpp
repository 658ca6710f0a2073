#include "voice/level_control.h"

#include <algorithm>
#include <cmath>

namespace dstar {

namespace {

constexpr float RISE = 0.5f;          // of the way to a louder frame, a frame
constexpr float FALL = 0.015f;        // of the way to a quieter one, a frame (about 1.3 s)
constexpr float SPEECH_RANGE = 22.0f; // dB below the envelope that still count as speech
constexpr float HEADROOM = 2.0f;      // dB above the envelope that a frame may reach

} // namespace

float LevelControl::gainFor(float meanSquare)
{
    const float level = 10.0f * std::log10(std::max(meanSquare, 1e-20f));
    if (level < SILENCE_DBFS)
        return heard_ ? std::clamp(SPEECH_ENVELOPE_DBFS - envelope_, LEVEL_MIN_GAIN_DB, LEVEL_MAX_GAIN_DB)
                      : 0.0f;
    if (!heard_) {
        heard_ = true;
        envelope_ = level;
    } else if (level > envelope_) {
        envelope_ += RISE * (level - envelope_);
    } else if (level > envelope_ - SPEECH_RANGE) {
        envelope_ += FALL * (level - envelope_);
    }
    float gain = std::clamp(SPEECH_ENVELOPE_DBFS - envelope_, LEVEL_MIN_GAIN_DB, LEVEL_MAX_GAIN_DB);
    // A frame that the envelope has not caught up with yet is held down.
    gain = std::min(gain, SPEECH_ENVELOPE_DBFS + HEADROOM - level);
    return gain;
}

} // namespace dstar
