#include "voice/level_control.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

constexpr float SILENT = -200; // a frame of digital silence

float squareOf(float dbfs)
{
    return dbfs < -150 ? 0.0f : std::pow(10.0f, dbfs / 10);
}

// A syllable pattern of speech frames about a level: loud, falling, pause.
std::vector<float> speechLevels(float dbfs, size_t frames)
{
    const float shape[] = {0, -2, -4, -3, -6, -9, -14, -30, -80, -80, -1, -5, -8, -12, -18, -80};
    std::vector<float> levels;
    for (size_t i = 0; i < frames; ++i)
        levels.push_back(shape[i % 16] < -70 ? SILENT : dbfs + shape[i % 16]);
    return levels;
}

// Room noise: a level that wanders by a decibel and a half about `dbfs`.
std::vector<float> noiseLevels(float dbfs, size_t frames)
{
    std::vector<float> levels;
    for (size_t i = 0; i < frames; ++i)
        levels.push_back(dbfs + 1.5f * std::sin(float(i) * 2.1f));
    return levels;
}

// The gain of each frame, heard LEVEL_LOOKAHEAD frames before it is asked
// for, as the encoder does.
std::vector<float> gainsOf(const std::vector<float>& levels, LevelControl* control)
{
    std::vector<float> gains;
    for (size_t i = 0; i < levels.size() + LEVEL_LOOKAHEAD; ++i) {
        control->hear(i < levels.size() ? squareOf(levels[i]) : 0.0f);
        if (i >= LEVEL_LOOKAHEAD)
            gains.push_back(control->gainFor(squareOf(levels[i - LEVEL_LOOKAHEAD])));
    }
    return gains;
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
        const auto gains = gainsOf(levels, &control);
        float loudest = -200;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i] > -150) {
                // Never louder than the envelope's headroom, from the first frame on.
                EXPECT_LE(levels[i] + gains[i], SPEECH_ENVELOPE_DBFS + 2.01f) << row.name << " frame " << i;
                if (i > 100)
                    loudest = std::max(loudest, levels[i] + gains[i]);
            }
        }
        // Once settled, the loudest frames within 3 dB of the envelope.
        EXPECT_NEAR(loudest, SPEECH_ENVELOPE_DBFS, 3) << row.name;
    }
}

TEST(LevelControl, KeepsItsGainThroughPausesAndQuietNoise)
{
    LevelControl control;
    std::vector<float> levels = speechLevels(-30, 200);
    // Two seconds of silence, then of noise 40 dB below the speech, then speech.
    levels.insert(levels.end(), 100, SILENT);
    const auto quiet = noiseLevels(-70, 100);
    levels.insert(levels.end(), quiet.begin(), quiet.end());
    levels.push_back(-45);
    const auto gains = gainsOf(levels, &control);
    EXPECT_NEAR(gains.back(), gains[199], 0.5);
}

TEST(LevelControl, GivesNoGainBeforeAnySpeech)
{
    LevelControl control;
    control.hear(0);
    EXPECT_EQ(control.gainFor(0), 0.0f);
    control.hear(squareOf(-90));
    EXPECT_EQ(control.gainFor(squareOf(-90)), 0.0f);
}

// Room noise before the first word is sent at its own level, not raised to
// the speaking level, however quiet it is; the speech after it is.
TEST(LevelControl, KeepsTheNoiseBeforeTheFirstWordAtItsLevel)
{
    struct Row {
        std::string name;
        float noise, speech;
    };
    const std::vector<Row> rows = {
        {"room noise at -52 dBFS, speech at -30", -52, -30},
        {"room noise at -62 dBFS, speech at -30", -62, -30},
        {"room noise at -45 dBFS, speech at -20", -45, -20},
        {"hiss at -80 dBFS, speech at -40", -80, -40},
    };
    for (const Row& row : rows) {
        LevelControl control;
        std::vector<float> levels = noiseLevels(row.noise, 100); // two seconds
        const auto speech = speechLevels(row.speech, 300);
        levels.insert(levels.end(), speech.begin(), speech.end());
        const auto gains = gainsOf(levels, &control);
        for (size_t i = 0; i < 100; ++i)
            EXPECT_EQ(gains[i], 0.0f) << row.name << " frame " << i;
        float loudest = -200;
        for (size_t i = 200; i < levels.size(); ++i)
            loudest = std::max(loudest, levels[i] + gains[i]);
        EXPECT_NEAR(loudest, SPEECH_ENVELOPE_DBFS, 3) << row.name;
    }
}

// A pause between words at the noise floor is told from the words; a steady
// vowel with no quieter frame around it is not said to be a floor.
TEST(LevelControl, TellsAPauseAtTheNoiseFloor)
{
    struct Row {
        std::string name;
        std::vector<float> levels;
        float last; // the level of the frame asked about
        bool atFloor;
    };
    std::vector<float> words = noiseLevels(-50, 20);
    for (int word = 0; word < 3; ++word) {
        const auto speech = speechLevels(-15, 14);
        words.insert(words.end(), speech.begin(), speech.end());
        const auto pause = noiseLevels(-50, 10);
        words.insert(words.end(), pause.begin(), pause.end());
    }
    const std::vector<Row> rows = {
        {"a pause of noise between words", words, -49, true},
        {"a quiet syllable between words", words, -35, false},
        {"a steady vowel", std::vector<float>(60, -20), -20, false},
        {"steady noise alone", noiseLevels(-40, 60), -40, false},
    };
    for (const Row& row : rows) {
        LevelControl control;
        for (float level : row.levels)
            control.hear(squareOf(level));
        EXPECT_EQ(control.atNoiseFloor(squareOf(row.last)), row.atFloor) << row.name;
    }
}

} // namespace

} // namespace dstar
