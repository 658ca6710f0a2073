#ifndef VOICE_PITCH_TRACKER_H
#define VOICE_PITCH_TRACKER_H

// The pitch of speech frame by frame: candidate periods of each frame from its
// normalised difference function, and a tracker that chooses among them with a
// look-ahead of a few frames, so that the pitch follows a glide and never jumps
// an octave for one frame's sake.

#include <array>
#include <cstddef>

namespace dstar {

// The periods the codec can carry, in samples at 8 kHz (400 Hz down to 69 Hz).
constexpr float PITCH_MIN_PERIOD = 20.0f;
constexpr float PITCH_MAX_PERIOD = 116.0f;

// How far a period candidate's window reaches: it compares PITCH_WINDOW
// samples with the same number PITCH_REACH samples later at most.
constexpr size_t PITCH_WINDOW = 256;
constexpr size_t PITCH_REACH = 118;
constexpr size_t PITCH_SPAN = PITCH_WINDOW + PITCH_REACH;

struct PeriodCandidate {
    float period = 0; // samples, with a fraction
    float dip = 1;    // the normalised difference there: 0 periodic, 1 and more not at all
    // The normalised correlation there: 1 periodic, 0 and less not at all. Unlike
    // the dip it does not fall with a level that rises or falls over the window
    // (an onset, a decay).
    float correlation = 0;
};

// A frame's candidates, the deepest first: at most PITCH_CANDIDATES, in place.
constexpr size_t PITCH_CANDIDATES = 6;
struct PeriodCandidates {
    std::array<PeriodCandidate, PITCH_CANDIDATES> items{};
    size_t count = 0;

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    const PeriodCandidate& operator[](size_t i) const { return items[i]; }
    const PeriodCandidate* begin() const { return items.data(); }
    const PeriodCandidate* end() const { return items.data() + count; }
};

// The local minima of the normalised difference of `x[0 .. PITCH_SPAN)` between
// the periods the codec carries, the deepest first, at most `most` of them
// (and of PITCH_CANDIDATES).
PeriodCandidates periodCandidates(const float* x, size_t most = PITCH_CANDIDATES);

struct PitchDecision {
    float period = 0;      // samples; the last periodic one through aperiodic frames
    float dip = 1;         // the chosen candidate's, 1 for an aperiodic frame
    bool periodic = false; // a candidate was chosen at all
    // The frame's best periodic reading: the chosen candidate, or where none
    // was chosen the first of the cheapest path that takes one in this frame.
    // Period 0 where the frame had no candidate.
    PeriodCandidate reading;
};

class PitchTracker {
public:
    // How many frames after a frame its decision waits for.
    static constexpr size_t LOOKAHEAD = 2;

    // Takes the candidates of the next frame; once LOOKAHEAD frames have come
    // after the oldest undecided one, decides it into `decided` and says true.
    bool push(const PeriodCandidates& frame, PitchDecision* decided);

private:
    std::array<PeriodCandidates, LOOKAHEAD + 1> waiting_; // the oldest first
    size_t waitingCount_ = 0;
    PitchDecision last_;
    float reference_ = 0; // the last periodic period
    int framesSinceReference_ = 1000;
};

} // namespace dstar

#endif
