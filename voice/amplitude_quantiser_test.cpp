/*
 * Checks the amplitude quantiser by the properties of its result, not by fixed indices. Each test
 * sets a pitch and a voicing, builds a smooth target with as many harmonics as harmonicsOf gives,
 * calls choose, and judges the returned memory, amplitudes or indices. The prediction state is
 * passed in by the caller: restingMemory() for a lone frame, or the last choice's memory for a run
 * of frames.
 */
#include "voice/amplitude_quantiser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

// A target of L log amplitudes: a falling slope with a bump, about `level`.
PerHarmonic<double> targetFor(int count, double level, double bump)
{
    // The slope falls by 4 in all over the harmonics; the bump peaks at a third of them and is
    // down to 1/e two harmonics away. With a count of 30, a level of 6 and a bump of 3, t[10] = 6
    // - 1.33 + 3 = 7.67. Entries outside 1 to `count` stay 0.
    PerHarmonic<double> t{};
    for (int l = 1; l <= count; ++l)
        t[l] = level - 4.0 * l / count + bump * std::exp(-std::pow((l - count / 3.0) / 2.0, 2));
    return t;
}

double errorOf(const SpectralMemory& memory, const PerHarmonic<double>& target, int count)
{
    double e = 0;
    for (int l = 1; l <= count; ++l)
        e += std::pow(memory.log2Amplitudes[l] - target[l], 2);
    return e;
}

// The error of the shape alone: of the differences less their mean, which the
// gain moves.
double shapeErrorOf(const SpectralMemory& memory, const PerHarmonic<double>& target, int count)
{
    // Differences of 1, 2 and 3 have the mean 2 and leave 1 + 0 + 1 = 2; differences of 11, 12 and
    // 13 leave the same 2, so a constant offset costs nothing.
    double mean = 0;
    for (int l = 1; l <= count; ++l)
        mean += (memory.log2Amplitudes[l] - target[l]) / count;
    double e = 0;
    for (int l = 1; l <= count; ++l)
        e += std::pow(memory.log2Amplitudes[l] - target[l] - mean, 2);
    return e;
}

TEST(AmplitudeQuantiser, ChoosesNoWorseThanAnyOfManyOtherIndices)
{
    struct Row {
        std::string name;
        int pitch;
        double level, bump;
    };
    const std::vector<Row> rows = {
        {"a low voice, L of 50 or so", 110, 6, 3},
        {"a middle voice", 60, 8, 2},
        {"a high voice, few harmonics", 5, 5, 4},
    };
    AmplitudeQuantiser quantiser;
    for (const Row& row : rows) {
        AmbeIndices indices;
        indices.pitch = row.pitch;
        indices.voicing = 15;
        const auto target = targetFor(harmonicsOf(row.pitch), row.level, row.bump);
        SpectralMemory previous = restingMemory();
        // The limit of 1e9, about 2^30, is far above what log amplitudes near 10 add up to, so the
        // gain follows the target alone.
        const AmplitudeChoice choice = quantiser.choose(target, previous, indices, 1e9);
        // The reported error includes the error of level, so it is compared with errorOf and not
        // with shapeErrorOf.
        EXPECT_NEAR(choice.error, errorOf(choice.memory, target, harmonicsOf(row.pitch)), 1e-9) << row.name;
        // Seeded anew for each row, so a failing trial number can be run again. The unsigned
        // arithmetic wraps by design, and the shift drops the low bits, which repeat soonest in
        // such a generator.
        unsigned seed = 11;
        for (int trial = 0; trial < 500; ++trial) {
            // The copy keeps the chosen gain, pitch and voicing; only the codebook indices are
            // drawn again.
            AmbeIndices other = choice.indices;
            seed = seed * 1103515245u + 12345u;
            other.prba24 = int((seed >> 8) % 512);
            seed = seed * 1103515245u + 12345u;
            other.prba58 = int((seed >> 8) % 128);
            for (int b = 0; b < 4; ++b) {
                seed = seed * 1103515245u + 12345u;
                // The fourth index is drawn from 0 to 7, the other three from 0 to 15.
                other.hoc[b] = int((seed >> 8) % (b == 3 ? 8 : 16));
            }
            VoiceParameters parameters;
            SpectralMemory memory;
            // Starts from the same `previous` as the choice did, so both share one prediction
            // history and differ by their codebook rows alone.
            rebuildParameters(other, previous, &parameters, &memory);
            // The gain is chosen for the level (ChoosesTheGainForTheTargetsPower),
            // the codebooks for the shape.
            EXPECT_LE(shapeErrorOf(choice.memory, target, harmonicsOf(row.pitch)),
                      shapeErrorOf(memory, target, harmonicsOf(row.pitch)) + 1e-9)
                << row.name << " trial " << trial;
        }
    }
}

TEST(AmplitudeQuantiser, ReachesTheTargetLevelThroughTheDecodersPrediction)
{
    // A steady target from rest: the gain steps and the prediction from the
    // previous frame must bring the rebuilt mean to the target's.
    AmplitudeQuantiser quantiser;
    AmbeIndices indices;
    indices.pitch = 70;
    indices.voicing = 15;
    const auto target = targetFor(harmonicsOf(indices.pitch), 7, 2);
    const int count = harmonicsOf(indices.pitch);
    double targetMean = 0;
    for (int l = 1; l <= count; ++l)
        targetMean += target[l];
    targetMean /= count;
    SpectralMemory memory = restingMemory();
    for (int frame = 0; frame < 20; ++frame) {
        const AmplitudeChoice choice = quantiser.choose(target, memory, indices, 1e9);
        // Each frame must start from what the last one left, as a decoder would; without this,
        // every pass would repeat the first frame.
        memory = choice.memory;
        double mean = 0;
        for (int l = 1; l <= count; ++l)
            mean += memory.log2Amplitudes[l];
        mean /= count;
        // Frames 0 to 3 are left for the level to settle and are not checked; frames 4 to 19 must
        // all hold it.
        if (frame >= 4) {
            EXPECT_NEAR(mean, targetMean, 0.15) << "frame " << frame;
        }
    }
}

// The frame's power, not the mean of its log amplitudes, is held to the
// target's: a spectrum of strong peaks, which the codebooks round off, keeps
// its level, within half of a gain step at the steep end of the steps.
TEST(AmplitudeQuantiser, ChoosesTheGainForTheTargetsPower)
{
    struct Row {
        std::string name;
        int pitch;
        double level, bump;
    };
    const std::vector<Row> rows = {
        {"a low voice with a strong formant", 110, 4, 6},
        {"a middle voice with a strong formant", 60, 5, 5},
        {"a high voice", 5, 5, 4},
        {"a flat spectrum", 60, 6, 0},
    };
    AmplitudeQuantiser quantiser;
    for (const Row& row : rows) {
        AmbeIndices indices;
        indices.pitch = row.pitch;
        indices.voicing = 15;
        const int count = harmonicsOf(row.pitch);
        const auto target = targetFor(count, row.level, row.bump);
        const AmplitudeChoice choice = quantiser.choose(target, restingMemory(), indices, 1e9);
        double wanted = 0, got = 0;
        for (int l = 1; l <= count; ++l) {
            // The factor 2 in the exponent squares the amplitude, so both sums are powers and the
            // strongest harmonics dominate them.
            wanted += std::exp(2 * LN2_AS_QUANTISED * target[l]);
            got += std::exp(2 * LN2_AS_QUANTISED * choice.memory.log2Amplitudes[l]);
        }
        // 0.6 dB either way allows a power ratio from about 0.87 to 1.15.
        EXPECT_NEAR(10 * std::log10(got / wanted), 0, 0.6) << row.name;
    }
}

TEST(AmplitudeQuantiser, TurnsTheGainDownToKeepThePeak)
{
    AmplitudeQuantiser quantiser;
    AmbeIndices indices;
    indices.pitch = 70;
    indices.voicing = 15;
    const auto target = targetFor(harmonicsOf(indices.pitch), 10, 2);
    const AmplitudeChoice free = quantiser.choose(target, restingMemory(), indices, 1e9);
    // Harmonics can at most add up in phase, so the sum of the amplitudes bounds the frame's peak.
    double sum = 0;
    for (double a : free.rebuilt.amplitudes)
        sum += a;
    // A quarter of the free sum is 2 lower in base 2 logarithm, too much to be met by chance with
    // the same gain.
    const AmplitudeChoice held = quantiser.choose(target, restingMemory(), indices, sum / 4);
    double heldSum = 0;
    for (double a : held.rebuilt.amplitudes)
        heldSum += a;
    EXPECT_LE(heldSum, sum / 4);
    EXPECT_LT(held.indices.gain, free.indices.gain);
}

TEST(AmplitudeQuantiser, ChoosesNothingForAPitchIndexWithoutHarmonics)
{
    AmplitudeQuantiser quantiser;
    for (int pitch : {126, 127, -1}) {
        AmbeIndices indices;
        indices.pitch = pitch;
        indices.voicing = 15;
        SpectralMemory previous = restingMemory();
        // A value to recognise: finding 3 again in the choice's memory shows that `previous` was
        // handed back.
        previous.gain = 3;
        const AmplitudeChoice choice = quantiser.choose(targetFor(56, 7, 2), previous, indices, 1e9);
        EXPECT_EQ(choice.indices.pitch, pitch) << pitch;
        // The gain was never set above, so 0 is the default of AmbeIndices, passed through
        // untouched.
        EXPECT_EQ(choice.indices.gain, 0) << pitch;
        EXPECT_EQ(choice.memory.gain, 3) << pitch;
    }
}

} // namespace

} // namespace dstar
