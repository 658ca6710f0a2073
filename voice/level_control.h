#ifndef VOICE_LEVEL_CONTROL_H
#define VOICE_LEVEL_CONTROL_H

// The encoder's automatic level control: speech at any level from -40 to
// 0 dBFS is sent at one speaking level, and what is not speech is never raised
// to it. It hears each frame LEVEL_LOOKAHEAD frames before that frame is
// encoded, tells speech from the noise floor under it (the quietest of the
// last second and a half), follows the envelope of the speech only (rising
// within a few frames, falling over seconds) and gives the gain that brings
// that envelope to SPEECH_ENVELOPE_DBFS. Before the first speech the gain is
// 0 dB: a lead of room noise or hum is sent at its own level.

#include <array>
#include <cstddef>

namespace dstar {

// Where the loud frames of speech are put, as a frame's mean square (dBFS, a
// full-scale square wave at 0); the mean of a sentence lies some 5 dB below.
constexpr float SPEECH_ENVELOPE_DBFS = -18.0f;
// Frames quieter than this are silence, whatever the gain.
constexpr float SILENCE_DBFS = -72.0f;
// The most the control amplifies, and attenuates.
constexpr float LEVEL_MAX_GAIN_DB = 50.0f;
constexpr float LEVEL_MIN_GAIN_DB = -12.0f;
// Frames between a frame's being heard and its gain's being asked for.
constexpr size_t LEVEL_LOOKAHEAD = 3;
// A frame this far (dB) over the noise floor is speech; one less far than
// NOISE_FLOOR_BAND_DB is at the floor.
constexpr float SPEECH_OVER_FLOOR_DB = 12.0f;
constexpr float NOISE_FLOOR_BAND_DB = 6.0f;

class LevelControl {
public:
    // Takes the newest frame's mean square (1.0 full scale). Silence leaves the
    // control as it was, but for the count of frames.
    void hear(float meanSquare);

    // The gain, in dB, for the frame heard LEVEL_LOOKAHEAD frames ago, whose
    // mean square is `meanSquare`.
    float gainFor(float meanSquare) const;

    // The noise floor: the quietest frame of the last second and a half
    // (dBFS, SILENCE_DBFS before anything is heard).
    float noiseFloorDbfs() const { return floor_; }
    // Whether a frame of this mean square lies within NOISE_FLOOR_BAND_DB of the
    // floor while speech has been heard over that floor within the same
    // time: a pause of hum or background. Without speech over it, a floor may
    // be the speech itself (a steady vowel), and no frame is said to be at it.
    bool atNoiseFloor(float meanSquare) const;

private:
    static constexpr size_t FLOOR_FRAMES = 75;
    std::array<float, FLOOR_FRAMES> recent_{}; // the levels of the last frames heard, dBFS
    size_t recentCount_ = 0, recentNext_ = 0;
    float floor_ = SILENCE_DBFS;
    float loudest_ = SILENCE_DBFS; // of the same frames
    bool heard_ = false;           // a frame of speech has come
    size_t sinceSpeech_ = 0;       // frames heard since the first of speech
    float envelope_ = 0;           // dBFS
};

} // namespace dstar

#endif
