#ifndef VOICE_AMBE_CODEC_H
#define VOICE_AMBE_CODEC_H

// The facts of the codec (AMBE 3600x2400) that its decoder, its analysis and
// its quantiser share, each once: the rate and the frame, the fundamental of a
// pitch index and back, the band of a harmonic, the constants with which the
// parameters are rebuilt and the output's gain. A value for each harmonic is
// counted from 1, as the equations count them.

#include <array>
#include <cstddef>

namespace dstar {

constexpr int VOICE_SAMPLE_RATE = 8000;     // fs, samples a second
constexpr size_t VOICE_FRAME_SAMPLES = 160; // N: a frame of 20 ms at fs
constexpr size_t AMBE_FRAME_BYTES = 9;      // 72 bits a frame
constexpr int AMBE_MAX_HARMONICS = 56;      // the largest L
constexpr int AMBE_PITCH_LEVELS = 126;      // rows of the pitch table, b0 of 0 to 125
// The pitch indices that are not a pitch: b0 of 0 to 123 is voice, 124 the
// null frame (250 Hz, every band unvoiced), 125 and 127 a lost frame, 126 a
// tone frame.
constexpr int AMBE_NULL_PITCH = 124;
constexpr int AMBE_NULL_HARMONICS = 14;
constexpr int AMBE_LOST_PITCH = 125;
constexpr int AMBE_TONE_PITCH = 126;
constexpr int AMBE_ALL_ONES_PITCH = 127;
constexpr int AMBE_VOICING_BANDS_COUNT = 8; // bands of 500 Hz, each voiced or not by b1

// A value for each harmonic l of a frame: [1] .. [L], [0] unused.
template <typename T>
using PerHarmonic = std::array<T, AMBE_MAX_HARMONICS + 1>;

// f0 = 2^-(4.311767578125 + 0.021336 (b0 + 0.5)), in cycles a sample, in
// float as the reference computes it; the null frame's (b0 124) is 1/32.
float fundamentalOf(int pitchIndex);
// The inverse, unrounded: b0 = (-log2 f0 - 4.311767578125) / 0.021336 - 0.5.
double pitchIndexFor(double f0);
// L, the number of harmonics below 4 kHz, of b0: 14 for the null frame, 0
// for a b0 outside 0 to AMBE_NULL_PITCH (a tone or lost frame's).
int harmonicsOf(int pitchIndex);

// The frame's log gain (base 2) of its gain index b2: 2 Dg[b2] - 0.09, with
// nothing from the frames before, as DVSI's AMBE-3000 plays it.
double logGainOf(int gainIndex);

// The band of 500 Hz that harmonic l of f0 falls in: floor(l 16 f0), at most 7.
// In float, so that the decoder, the analysis and the quantiser put a
// harmonic on the same side of a band's edge as the reference does.
int harmonicBand(int l, float f0);

// Whether harmonic l of f0 is voiced under the voicing index b1: by the bit
// of its own band or by that of the band 250 Hz above it, so that each voiced
// 1 kHz band reaches 250 Hz down into the band below it, as DVSI's AMBE-3000
// plays it.
bool harmonicVoiced(int voicingIndex, int l, float f0);

// A tone frame's tone is playable when its index is a single tone, 5 to 122,
// of index x 31.25 Hz. mbelib's notes call 128 to 163 dual tones, coded in
// D-STAR's codec otherwise than in AMBE+2's, unknown here: they, and the
// other indices, are no playable tone (the frame is lost).
constexpr int AMBE_LOWEST_TONE = 5;
constexpr int AMBE_HIGHEST_TONE = 122;
bool isPlayableTone(int toneIndex);
double toneHz(int toneIndex);
// The level of a tone of `volume`, in dB against a full-scale sine: one dB a
// step below 255. A guess: mbelib's notes confirm only the volume's top three
// bits and give no law.
double toneLevelDb(int volume);

// The rebuild of the amplitudes: M_l = exp(LN2_AS_QUANTISED log2 M_l), the
// codec's ln 2 rounded to 0.693; an unvoiced M_l is then scaled by
// UNVOICED_SCALE / sqrt(w0), w0 = 2 pi f0.
constexpr double LN2_AS_QUANTISED = 0.693;
constexpr double UNVOICED_SCALE = 0.2046;
// The mean square of an unvoiced harmonic's noise in the synthesis, over its
// amplitude's square, so that unvoiced speech comes out at the level that
// other decoders of the codec give it.
constexpr double UNVOICED_NOISE_POWER = 2.75;
// The synthesis's values to 16-bit samples: the level of a radio, at which a
// full-scale input to an encoder comes back near full scale.
constexpr float OUTPUT_GAIN = 7.0f;

} // namespace dstar

#endif
