#include "voice/level_control.h"

#include <algorithm>
#include <cmath>

namespace dstar {

namespace {

constexpr float RISE = 0.5f;          // of the way to a louder frame, a frame
constexpr float FALL = 0.015f;        // of the way to a quieter one, a frame (about 1.3 s)
constexpr float SPEECH_RANGE = 22.0f; // dB below the envelope that still move it
constexpr float HEADROOM = 2.0f;      // dB above the envelope that a frame may reach

float dbfsOf(float meanSquare)
{
    return 10.0f * std::log10(std::max(meanSquare, 1e-20f));
}

} // namespace

void LevelControl::hear(float meanSquare)
{
    if (heard_)
        ++sinceSpeech_;
    const float level = dbfsOf(meanSquare);
    if (level < SILENCE_DBFS)
        return;
    recent_[recentNext_] = level;
    recentNext_ = (recentNext_ + 1) % FLOOR_FRAMES;
    recentCount_ = std::min(recentCount_ + 1, FLOOR_FRAMES);
    const auto [quietest, loudest] =
        std::minmax_element(recent_.begin(), recent_.begin() + long(recentCount_));
    floor_ = *quietest;
    loudest_ = *loudest;
    if (level < floor_ + SPEECH_OVER_FLOOR_DB)
        return;
    if (!heard_) {
        heard_ = true;
        sinceSpeech_ = 0;
        envelope_ = level;
    } else if (level > envelope_) {
        envelope_ += RISE * (level - envelope_);
    } else if (level > envelope_ - SPEECH_RANGE) {
        envelope_ += FALL * (level - envelope_);
    }
}

float LevelControl::gainFor(float meanSquare) const
{
    // Frames before the first of speech, noise or silence, keep their level.
    const float gain = !heard_ || sinceSpeech_ < LEVEL_LOOKAHEAD
        ? 0.0f
        : std::clamp(SPEECH_ENVELOPE_DBFS - envelope_, LEVEL_MIN_GAIN_DB, LEVEL_MAX_GAIN_DB);
    const float level = dbfsOf(meanSquare);
    if (level < SILENCE_DBFS)
        return gain;
    // A frame louder than the envelope is held down.
    return std::min(gain, SPEECH_ENVELOPE_DBFS + HEADROOM - level);
}

bool LevelControl::atNoiseFloor(float meanSquare) const
{
    return loudest_ >= floor_ + SPEECH_OVER_FLOOR_DB && dbfsOf(meanSquare) < floor_ + NOISE_FLOOR_BAND_DB;
}

} // namespace dstar
