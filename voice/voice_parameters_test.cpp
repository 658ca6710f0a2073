#include "voice/voice_parameters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "testing/voice_test_frames.h"
#include "voice/pi.h"

namespace dstar {

namespace {

std::string voicingText(const VoiceParameters& parameters)
{
    std::string text;
    for (int l = 1; l <= parameters.harmonics; ++l)
        text += parameters.voiced[l] ? '1' : '0';
    return text;
}

void expectNear(double value, double expected, const std::string& what)
{
    // The relative part suits large values and the fixed part small ones: 668.661 may be off by
    // about 0.067, 0.170771 by about 0.00012.
    EXPECT_NEAR(value, expected, std::fabs(expected) * 1e-4 + 1e-4) << what;
}

} // namespace

TEST(VoiceParameters, ASequenceOfFramesGivesTheReferenceDecodersSpectraAtTheChipsGain)
{
    // Four frames in a row, each predicted from the one before; the figures are
    // those that mbelib (ambe-judge -P) gives for the same frames. mbelib's
    // gain is differential (its step plus half the last frame's); the chip's
    // is absolute, 2 Dg[b2] - 0.09. The prediction removes its own mean, so the
    // spectra agree in shape and every amplitude moves by the gains'
    // difference: exp(0.693 (ours - mbelib's)). The voicing is mbelib's, but
    // where a voiced band reaches 250 Hz into an unvoiced one below it.
    AmbeIndices second = voicedIndices(80, 20);
    second.voicing = 12;
    second.prba24 = 300;
    second.hoc[0] = 3;
    AmbeIndices third = voicedIndices(0, 63);
    third.voicing = 0;
    AmbeIndices fourth = voicedIndices(123, 10);
    fourth.voicing = 5;
    struct Row {
        const char* name;
        AmbeIndices indices;
        double f0;
        int harmonics;
        double dg; // the table's step of b2
        double mbelibGain;
        double first;
        double last;
        const char* voicing;
    };
    const Row rows[] = {
        {"voiced, from rest", voicedIndices(40, 40), 221.308, 17, 3.407471, 3.40747, 21.5093, 0.565449,
         "11111111111111111"},
        {"more harmonics, the upper half unvoiced", second, 122.486, 31, 1.943359, 3.64709, 7.10797, 0.478733,
         "1111111111111111000000000000000"},
        {"fewest harmonics, all unvoiced, loudest", third, 399.859, 9, 5.352783, 7.17633, 668.661, 1.87914,
         "000000000"},
        {"most harmonics", fourth, 64.849, 56, 1.236572, 4.82474, 234.886, 0.170771,
         // mbelib voices harmonics 16 to 30 and 47 to 56; each voiced band
         // reaches 250 Hz (four harmonics) down.
         "00000000000111111111111111111100000000000011111111111111"},
    };
    SpectralMemory memory = restingMemory();
    for (const Row& row : rows) {
        VoiceParameters parameters;
        rebuildParameters(row.indices, memory, &parameters, &memory);
        EXPECT_NEAR(parameters.f0Hz, row.f0, 0.001) << row.name;
        EXPECT_EQ(parameters.harmonics, row.harmonics) << row.name;
        ASSERT_EQ(parameters.harmonics, row.harmonics) << row.name;
        const double gain = 2 * row.dg - 0.09;
        expectNear(parameters.gain, gain, std::string(row.name) + ": gain");
        const double moved = std::exp(0.693 * (gain - row.mbelibGain));
        expectNear(parameters.amplitudes[1], row.first * moved, std::string(row.name) + ": M1");
        expectNear(parameters.amplitudes[row.harmonics], row.last * moved, std::string(row.name) + ": ML");
        EXPECT_EQ(voicingText(parameters), row.voicing) << row.name;
    }
}

TEST(VoiceParameters, TheGainIsAbsolute)
{
    // An onset after silence plays at its own gain at once: the same gain
    // index gives the same log gain whatever came before it.
    struct Row {
        const char* name;
        int before;
        int index;
    };
    const Row rows[] = {
        {"after silence", 0, 40}, {"after a loud frame", 63, 40}, {"quietest", 63, 0}, {"loudest", 0, 63}};
    for (const Row& row : rows) {
        SpectralMemory memory = restingMemory();
        VoiceParameters parameters;
        for (int i = 0; i < 5; ++i)
            rebuildParameters(voicedIndices(40, row.before), memory, &parameters, &memory);
        rebuildParameters(voicedIndices(40, row.index), memory, &parameters, &memory);
        EXPECT_DOUBLE_EQ(parameters.gain, 2 * AMBE_GAIN_STEPS[row.index] - 0.09) << row.name;
    }
}

TEST(VoiceParameters, ASteadyFrameSettles)
{
    // With 0.65 of the last spectrum in each prediction, repeating a frame
    // converges: the twentieth and twenty-first frames agree.
    const AmbeIndices indices = voicedIndices(60, 35);
    SpectralMemory memory = restingMemory();
    VoiceParameters before;
    VoiceParameters after;
    for (int i = 0; i < 20; ++i)
        rebuildParameters(indices, memory, &before, &memory);
    rebuildParameters(indices, memory, &after, &memory);
    for (int l = 1; l <= after.harmonics; ++l)
        EXPECT_NEAR(after.amplitudes[l], before.amplitudes[l], before.amplitudes[l] * 1e-3)
            << "harmonic " << l;
}

TEST(VoiceParameters, UnvoicedHarmonicsAreScaledByTheFundamental)
{
    for (int pitch : {0, 50, 119}) {
        AmbeIndices voiced = voicedIndices(pitch, 30);
        AmbeIndices unvoiced = voiced;
        unvoiced.voicing = 0;
        VoiceParameters a;
        VoiceParameters b;
        SpectralMemory memory;
        rebuildParameters(voiced, restingMemory(), &a, &memory);
        rebuildParameters(unvoiced, restingMemory(), &b, &memory);
        const double w0 = 2 * PI * a.f0Hz / 8000;
        EXPECT_NEAR(b.amplitudes[1] / a.amplitudes[1], 0.2046 / std::sqrt(w0), 1e-5) << "pitch " << pitch;
    }
}

TEST(VoiceParameters, ToneAndLostFramesIndicesRebuildNothing)
{
    struct Row {
        int pitch;
        bool tone;
        bool lost;
    };
    const Row rows[] = {
        {123, false, false}, {124, false, false}, {125, false, true}, {126, true, false}, {127, false, true}};
    for (const Row& row : rows) {
        AmbeIndices indices = voicedIndices();
        indices.pitch = row.pitch;
        EXPECT_EQ(isToneFrame(indices), row.tone) << row.pitch;
        EXPECT_EQ(isLostFrame(indices), row.lost) << row.pitch;
        VoiceParameters parameters;
        parameters.harmonics = -1;
        SpectralMemory memory = restingMemory();
        memory.harmonics = 5;
        EXPECT_EQ(rebuildParameters(indices, memory, &parameters, &memory), !row.tone && !row.lost)
            << row.pitch;
        EXPECT_EQ(parameters.harmonics == -1, row.tone || row.lost) << row.pitch;
        EXPECT_EQ(memory.harmonics == 5, row.tone || row.lost) << row.pitch;
    }
}

TEST(VoiceParameters, RestIsAllUnvoicedAndSilent)
{
    const VoiceParameters rest = restingParameters();
    EXPECT_NEAR(rest.f0Hz, 119.41, 0.01);
    EXPECT_EQ(rest.harmonics, 30);
    EXPECT_EQ(voicingText(rest), std::string(30, '0'));
    // Exactly zero, because restingParameters() assigns it. The zeros in the resting memory are
    // logarithms and would stand for amplitudes of 1.
    for (double amplitude : rest.amplitudes)
        EXPECT_EQ(amplitude, 0.0);
}

} // namespace dstar
