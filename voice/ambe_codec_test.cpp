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

} // namespace dstar
