#include "voice/pitch_tracker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dstar {

namespace {

// The tracker's costs, in units of the normalised difference. A candidate
// costs its dip and a little more the longer it is, so that of a period and
// its multiples, equally deep, the shortest wins; a change of period between
// frames costs in proportion to its size in octaves beyond a glide's; a frame
// without a period costs APERIODIC.
constexpr float LENGTH_COST = 0.06f;   // an octave longer
constexpr float JUMP_COST = 1.5f;      // an octave of change between frames
constexpr float GLIDE = 0.05f;         // octaves a frame that cost nothing
constexpr float APERIODIC = 0.42f;     // a frame without a period
constexpr float REFERENCE_COST = 0.8f; // an octave from the last period, after a gap
constexpr float REFERENCE_FRAMES = 30; // the gap over which that fades

float octaves(float a, float b)
{
    return std::fabs(std::log2(a / b));
}

float jump(float from, float to)
{
    return JUMP_COST * std::max(0.0f, octaves(from, to) - GLIDE);
}

} // namespace

PeriodCandidates periodCandidates(const float* x, size_t most)
{
    const int first = static_cast<int>(PITCH_MIN_PERIOD) - 1;
    const int last = static_cast<int>(PITCH_MAX_PERIOD) + 1;
    std::array<float, PITCH_REACH + 1> nd{}, nc{};
    float e1 = 0;
    for (size_t j = 0; j < PITCH_WINDOW; ++j)
        e1 += x[j] * x[j];
    float e2 = 0;
    for (size_t j = 0; j < PITCH_WINDOW; ++j)
        e2 += x[j + first] * x[j + first];
    PeriodCandidates kept;
    if (e1 <= 1e-12f)
        return kept;
    // Every local minimum, at most one every other lag.
    std::array<PeriodCandidate, PITCH_REACH> found;
    size_t count = 0;
    for (int lag = first; lag <= last; ++lag) {
        if (lag > first)
            e2 += x[lag + PITCH_WINDOW - 1] * x[lag + PITCH_WINDOW - 1] - x[lag - 1] * x[lag - 1];
        float r = 0;
        for (size_t j = 0; j < PITCH_WINDOW; ++j)
            r += x[j] * x[j + lag];
        const float energy = e1 + std::max(e2, 0.0f);
        nd[lag] = energy > 0 ? 1.0f - 2.0f * r / energy : 1.0f;
        const float product = e1 * std::max(e2, 0.0f);
        nc[lag] = product > 0 ? r / std::sqrt(product) : 0.0f;
    }
    for (int lag = first + 1; lag < last; ++lag) {
        if (!(nd[lag] < nd[lag - 1] && nd[lag] <= nd[lag + 1]))
            continue;
        // The minimum between the lags, from the parabola through three.
        const float a = nd[lag - 1], b = nd[lag], c = nd[lag + 1];
        const float curve = a - 2 * b + c;
        const float shift = curve > 0 ? std::clamp(0.5f * (a - c) / curve, -0.5f, 0.5f) : 0.0f;
        PeriodCandidate candidate;
        candidate.period = std::clamp(float(lag) + shift, PITCH_MIN_PERIOD, PITCH_MAX_PERIOD);
        candidate.dip = std::max(0.0f, b - 0.25f * (a - c) * shift);
        candidate.correlation = nc[lag];
        found[count++] = candidate;
    }
    std::sort(found.begin(), found.begin() + count,
              [](const PeriodCandidate& p, const PeriodCandidate& q) { return p.dip < q.dip; });
    kept.count = std::min({count, most, PITCH_CANDIDATES});
    std::copy(found.begin(), found.begin() + kept.count, kept.items.begin());
    return kept;
}

bool PitchTracker::push(const PeriodCandidates& frame, PitchDecision* decided)
{
    waiting_[waitingCount_++] = frame;
    if (waitingCount_ <= LOOKAHEAD)
        return false;

    // Every path through the waiting frames' candidates, index == size meaning
    // no period; the first step of the cheapest is the decision.
    const size_t frames = waitingCount_;
    std::array<size_t, LOOKAHEAD + 1> path{}, best{};
    float bestCost = 1e30f, bestPeriodicCost = 1e30f;
    size_t bestPeriodic = 0;
    const float fade = std::exp(-float(framesSinceReference_) / REFERENCE_FRAMES);
    // After a gap the last period ranks the first frame's candidates (against
    // octave errors) but costs the nearest of them nothing: a voice that comes
    // back at another pitch is not taken for noise.
    auto fromReference = [&](float period) {
        return REFERENCE_COST * fade * std::max(0.0f, octaves(reference_, period) - GLIDE);
    };
    float nearest = 1e30f;
    for (const PeriodCandidate& c : waiting_.front())
        nearest = std::min(nearest, fromReference(c.period));
    while (true) {
        float cost = 0;
        float previous = last_.periodic ? last_.period : 0.0f;
        for (size_t f = 0; f < frames; ++f) {
            const auto& candidates = waiting_[f];
            if (path[f] == candidates.size()) {
                cost += APERIODIC;
                previous = 0;
                continue;
            }
            const PeriodCandidate& c = candidates[path[f]];
            cost += c.dip + LENGTH_COST * std::log2(c.period / PITCH_MIN_PERIOD);
            if (previous > 0)
                cost += jump(previous, c.period);
            else if (f == 0 && reference_ > 0)
                cost += fromReference(c.period) - nearest;
            previous = c.period;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = path;
        }
        if (path[0] < waiting_.front().size() && cost < bestPeriodicCost) {
            bestPeriodicCost = cost;
            bestPeriodic = path[0];
        }
        size_t f = 0;
        while (f < frames && ++path[f] > waiting_[f].size())
            path[f++] = 0;
        if (f == frames)
            break;
    }

    const auto& oldest = waiting_.front();
    PitchDecision decision;
    if (best[0] < oldest.size()) {
        decision.period = oldest[best[0]].period;
        decision.dip = oldest[best[0]].dip;
        decision.periodic = true;
        reference_ = decision.period;
        framesSinceReference_ = 0;
    } else {
        decision.period = reference_ > 0 ? reference_ : 80.0f;
        ++framesSinceReference_;
    }
    if (!oldest.empty())
        decision.reading = oldest[decision.periodic ? best[0] : bestPeriodic];
    last_ = decision;
    std::copy(waiting_.begin() + 1, waiting_.end(), waiting_.begin());
    --waitingCount_;
    *decided = decision;
    return true;
}

} // namespace dstar
