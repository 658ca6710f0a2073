#include "voice/level_control.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

float squareOf(float dbfs)
{
    return std::pow(10.0f, dbfs / 10);
}

// A syllable pattern of speech frames about a level: loud, falling, pause.
std::vector<float> speechLevels(float dbfs, size_t frames)
{
    const float shape[] = {0, -2, -4, -3, -6, -9, -14, -30, -80, -80, -1, -5, -8, -12, -18, -80};
    std::vector<float> levels;
    for (size_t i = 0; i < frames; ++i)
        levels.push_back(shape[i % 16] < -70 ? -200 : dbfs + shape[i % 16]);
    return levels;
}

TEST(LevelControl, BringsSpeechOfAnyLevelToOneEnvelope)
{
    struct Row {
        std::string name;
        float dbfs;
    };
    const std::vector<Row> rows = {{"full scale", 0}, {"loud", -10}, {"normal", -25}, {"quiet", -40}};
    for (const Row& row : rows) {
        LevelControl control;
        const auto levels = speechLevels(row.dbfs, 500);
        float loudest = -200;
        for (size_t i = 0; i < levels.size(); ++i) {
            const float gain = control.gainFor(levels[i] < -150 ? 0.0f : squareOf(levels[i]));
            if (levels[i] > -150) {
                // Never louder than the envelope's headroom, from the first frame on.
                EXPECT_LE(levels[i] + gain, SPEECH_ENVELOPE_DBFS + 2.01f) << row.name << " frame " << i;
                if (i > 100)
                    loudest = std::max(loudest, levels[i] + gain);
            }
        }
        // Once settled, the loudest frames within 3 dB of the envelope.
        EXPECT_NEAR(loudest, SPEECH_ENVELOPE_DBFS, 3) << row.name;
    }
}

TEST(LevelControl, KeepsItsGainThroughPausesAndQuietNoise)
{
    LevelControl control;
    for (float level : speechLevels(-30, 200))
        control.gainFor(level < -150 ? 0.0f : squareOf(level));
    const float gain = control.gainFor(squareOf(-30));
    // Two seconds of silence, then of noise 40 dB below the speech.
    for (int i = 0; i < 100; ++i)
        control.gainFor(0);
    for (int i = 0; i < 100; ++i)
        control.gainFor(squareOf(-70));
    EXPECT_NEAR(control.gainFor(squareOf(-30)), gain, 0.5);
}

TEST(LevelControl, GivesNoGainBeforeAnySpeech)
{
    LevelControl control;
    EXPECT_EQ(control.gainFor(0), 0.0f);
    EXPECT_EQ(control.gainFor(squareOf(-90)), 0.0f);
}

} // namespace

} // namespace dstar
