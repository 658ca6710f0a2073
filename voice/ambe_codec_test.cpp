#include "voice/ambe_codec.h"

#include <cmath>
#include <gtest/gtest.h>

namespace dstar {

TEST(AmbeCodec, PitchIndicesSpanTheCodecsRangeAndComeBack)
{
    struct Row {
        int pitch;
        double f0;
        int harmonics;
    };
    const Row rows[] = {{0, 399.86, 9}, {60, 164.64, 23}, {119, 68.80, 56}, {123, 64.85, 56}};
    for (const Row& row : rows) {
        EXPECT_NEAR(fundamentalOf(row.pitch) * VOICE_SAMPLE_RATE, row.f0, 0.1) << row.pitch;
        EXPECT_EQ(harmonicsOf(row.pitch), row.harmonics) << row.pitch;
        EXPECT_NEAR(pitchIndexFor(fundamentalOf(row.pitch)), row.pitch, 1e-4) << row.pitch;
    }
}

TEST(AmbeCodec, TheNullFrameHas14HarmonicsOf250Hz)
{
    EXPECT_EQ(fundamentalOf(AMBE_NULL_PITCH) * VOICE_SAMPLE_RATE, 250.0f);
    EXPECT_EQ(harmonicsOf(AMBE_NULL_PITCH), 14);
}

TEST(AmbeCodec, ToneAndLostFramesPitchIndicesHaveNoHarmonics)
{
    // Past the table's end, never read from beyond it.
    for (int pitch : {-1, 125, 126, 127, 128})
        EXPECT_EQ(harmonicsOf(pitch), 0) << pitch;
}

TEST(AmbeCodec, EveryHarmonicFallsInABandBelow4kHz)
{
    for (int pitch = 0; pitch <= AMBE_NULL_PITCH; ++pitch) {
        const float f0 = fundamentalOf(pitch);
        int previous = 0;
        for (int l = 1; l <= harmonicsOf(pitch); ++l) {
            const int band = harmonicBand(l, f0);
            // Unclamped: the table's L keeps every harmonic below 4 kHz.
            EXPECT_EQ(band, static_cast<int>(static_cast<float>(l) * 16.0f * f0)) << pitch << " " << l;
            EXPECT_GE(band, previous) << pitch << " " << l;
            previous = band;
        }
    }
    EXPECT_EQ(harmonicBand(100, fundamentalOf(0)), AMBE_VOICING_BANDS_COUNT - 1);
}

TEST(AmbeCodec, AVoicedBandReaches250HzIntoTheBandBelow)
{
    // b1 of 1 voices 3 to 4 kHz, 2 voices 2 to 3, 4 voices 1 to 2, 8 voices
    // 0 to 1; a harmonic is voiced from 250 Hz below its band's edge.
    struct Row {
        const char* name;
        int voicing;
        double lowestHz; // the voiced range, as f l falls in it
        double highestHz;
    };
    const Row rows[] = {{"the top band", 1, 2750, 4000}, {"2 to 3 kHz", 2, 1750, 3000},
                        {"1 to 2 kHz", 4, 750, 2000},    {"the lowest band", 8, 0, 1000},
                        {"every band", 15, 0, 4000},     {"none", 0, 1, 0}};
    for (int pitch = 0; pitch < AMBE_NULL_PITCH; pitch += 7) {
        const float f0 = fundamentalOf(pitch);
        for (const Row& row : rows) {
            for (int l = 1; l <= harmonicsOf(pitch); ++l) {
                const double hz = static_cast<double>(static_cast<float>(l) * f0) * VOICE_SAMPLE_RATE;
                // Off the edges by a hundredth of a hertz, which float may round either way.
                if (std::fabs(hz - row.lowestHz) < 0.01 || std::fabs(hz - row.highestHz) < 0.01)
                    continue;
                EXPECT_EQ(harmonicVoiced(row.voicing, l, f0), hz >= row.lowestHz && hz < row.highestHz)
                    << row.name << ", b0 " << pitch << ", harmonic " << l << " at " << hz << " Hz";
            }
        }
    }
}

} // namespace dstar
