/*
 * Turns the codec's indices into frequencies, gains and levels by formula or table lookup, and
 * sorts harmonics into voicing bands. The functions keep no state.
 */
#include "voice/ambe_codec.h"

#include <cmath>

#include "voice/ambe_tables.h"

namespace dstar {

namespace {

constexpr double PITCH_OFFSET = 4.311767578125;
constexpr double PITCH_STEP = 2.1336e-2;
constexpr double GAIN_OFFSET = 0.09;

} // namespace

float fundamentalOf(int pitchIndex)
{
    // The formula would put index 124 near 64 Hz; the null frame is 250 Hz, 8000 / 32.
    if (pitchIndex == AMBE_NULL_PITCH)
        return 1.0f / 32;
    return std::pow(2.0f, static_cast<float>(-PITCH_OFFSET - PITCH_STEP * (pitchIndex + 0.5)));
}

double pitchIndexFor(double f0)
{
    return (-std::log2(f0) - PITCH_OFFSET) / PITCH_STEP - 0.5;
}

int harmonicsOf(int pitchIndex)
{
    if (pitchIndex == AMBE_NULL_PITCH)
        return AMBE_NULL_HARMONICS;
    // Index 125 is still inside the table's 126 rows but means a lost frame, so the check stops
    // below 124 and yields 0.
    return pitchIndex >= 0 && pitchIndex < AMBE_NULL_PITCH ? AMBE_HARMONIC_COUNTS[pitchIndex] : 0;
}

double logGainOf(int gainIndex)
{
    // The index is not checked here: the caller keeps it within 0 to 63.
    return 2.0 * AMBE_GAIN_STEPS[gainIndex] - GAIN_OFFSET;
}

bool isPlayableTone(int toneIndex)
{
    return toneIndex >= AMBE_LOWEST_TONE && toneIndex <= AMBE_HIGHEST_TONE;
}

double toneHz(int toneIndex)
{
    return toneIndex * 31.25;
}

double toneLevelDb(int volume)
{
    return volume - 255.0;
}

int harmonicBand(int l, float f0)
{
    // For b0 of 0, harmonic 5 lies at about 1999.3 Hz: 3.998, cut to band 3.
    const int band = static_cast<int>(static_cast<float>(l) * 16.0f * f0);
    return band < AMBE_VOICING_BANDS_COUNT - 1 ? band : AMBE_VOICING_BANDS_COUNT - 1;
}

bool harmonicVoiced(int voicingIndex, int l, float f0)
{
    // 250 Hz is half a band of 500 Hz: l 16 f0 + 0.5.
    const int above = static_cast<int>(static_cast<float>(l) * 16.0f * f0 + 0.5f);
    // A harmonic at 1800 Hz has its own band 3 (3.6) and, 250 Hz up, band 4 (4.1); the bit of
    // either voices it.
    const uint8_t* bands = AMBE_VOICING_BANDS[voicingIndex];
    return bands[harmonicBand(l, f0)] != 0 ||
        bands[above < AMBE_VOICING_BANDS_COUNT - 1 ? above : AMBE_VOICING_BANDS_COUNT - 1] != 0;
}

} // namespace dstar
