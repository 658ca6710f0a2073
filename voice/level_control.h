#ifndef VOICE_LEVEL_CONTROL_H
#define VOICE_LEVEL_CONTROL_H

// The encoder's automatic level control: speech at any level from -40 to
// 0 dBFS is sent at one speaking level. It follows the envelope of the speech
// (rising within a few frames, falling over seconds, deaf to pauses and quiet
// noise) and gives the gain that brings that envelope to SPEECH_ENVELOPE_DBFS.

namespace dstar {

// Where the loud frames of speech are put, as a frame's mean square (dBFS, a
// full-scale square wave at 0); the mean of a sentence lies some 5 dB below.
constexpr float SPEECH_ENVELOPE_DBFS = -18.0f;
// Frames quieter than this are silence, whatever the gain.
constexpr float SILENCE_DBFS = -72.0f;
// The most the control amplifies, and attenuates.
constexpr float LEVEL_MAX_GAIN_DB = 50.0f;
constexpr float LEVEL_MIN_GAIN_DB = -12.0f;

class LevelControl {
public:
    // Takes a frame's mean square (1.0 full scale) and gives the gain, in dB, to
    // apply to that frame. Silence leaves the control as it was.
    float gainFor(float meanSquare);

private:
    bool heard_ = false; // a frame of speech has come
    float envelope_ = 0; // dBFS
};

} // namespace dstar

#endif
