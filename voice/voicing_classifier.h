#ifndef VOICE_VOICING_CLASSIFIER_H
#define VOICE_VOICING_CLASSIFIER_H

// Whether each frame of speech is voiced, frame by frame in order. A frame is
// voiced where the pitch tracker chose a deep enough period, and also where it
// chose none but the frame's best periodic reading (PitchDecision::reading) has
// a normalised correlation high enough: that measure keeps its value at any
// level and through an onset or a decay, where the tracker's normalised
// difference rises, so a voice's quiet or changing edges stay voiced. The
// correlation needs less to hold a voice than to start one. Never voiced at the
// noise floor.

#include "voice/pitch_tracker.h"

namespace dstar {

// The deepest dip of a period the tracker chose that is still not voiced.
constexpr float VOICING_TRACKED_DIP = 0.45f;
// The correlation a frame needs to become voiced by its reading, and to stay
// voiced after a frame so voiced.
constexpr float VOICING_ONSET_CORRELATION = 0.85f;
constexpr float VOICING_HOLD_CORRELATION = 0.80f;

class VoicingClassifier {
public:
    // Decides the next frame from the tracker's decision for it and whether
    // its level lies at the noise floor under speech
    // (LevelControl::atNoiseFloor). A silent frame is decided as one at the
    // floor.
    bool decide(const PitchDecision& pitch, bool atNoiseFloor);

private:
    bool correlated_ = false; // the last frame was voiced by its reading
};

} // namespace dstar

#endif
