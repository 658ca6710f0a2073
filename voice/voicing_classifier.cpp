/*
 * Voices a frame by dip or correlation, carrying only the latter's outcome forward.
 */
#include "voice/voicing_classifier.h"

namespace dstar {

bool VoicingClassifier::decide(const PitchDecision& pitch, bool atNoiseFloor)
{
    const float needed = correlated_ ? VOICING_HOLD_CORRELATION : VOICING_ONSET_CORRELATION;
    // A frame voiced by dip alone leaves this false, so the next needs 0.85, not 0.80.
    correlated_ = !atNoiseFloor && pitch.reading.period > 0 && pitch.reading.correlation >= needed;
    const bool tracked = pitch.periodic && pitch.dip < VOICING_TRACKED_DIP;
    return !atNoiseFloor && (tracked || correlated_);
}

} // namespace dstar
