#ifndef BENCHMARKS_STREAM_TIMING_H
#define BENCHMARKS_STREAM_TIMING_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/frame_clock.h"
#include "testing/gateway_receiver.h"

namespace dstar {

// How a received stream keeps to the 20 ms grid. The stream starts when its last
// header copy arrives, since the sender starts its stopwatch right after sending
// it; data frame n is due 20 * (n + 1) ms later. Lateness is arrival minus due
// time, in nanoseconds: negative for a frame that came early.

// Whether a datagram is a voice packet with the end-of-stream flag.
bool isEndFrame(const Bytes& packet);

// How many header packets open the stream.
size_t leadingHeaders(const std::vector<Datagram>& stream);

// The lateness of every data frame of one stream, in order of arrival: the header
// copies and the end frame are not data frames. Empty when no header came first.
std::vector<int64_t> frameLatenessNs(const std::vector<Datagram>& stream);

// A frame later than this is far late: half a frame period.
constexpr int64_t FAR_LATE_NS = int64_t(10) * 1000000;

struct PacingFigures {
    size_t frames = 0;
    int64_t medianNs = 0;
    int64_t percentile99Ns = 0;
    int64_t maximumNs = 0;
    size_t early = 0;   // frames with a negative lateness
    size_t farLate = 0; // frames more than FAR_LATE_NS late
};

// Nearest-rank median and 99th percentile, maximum and the counts; all zero for
// no frames.
PacingFigures summarisePacing(std::vector<int64_t> latenessNs);

// The lateness of the last frame less that of the first: how far the stream has
// drifted from the grid by its end. 0 for fewer than two frames.
int64_t driftNs(const std::vector<int64_t>& latenessNs);

// The least-squares line through lateness against frame number, as its rise
// from the first frame to the last: a drift that a few late frames at either end
// cannot hide or fake. 0 for fewer than two frames.
int64_t trendNs(const std::vector<int64_t>& latenessNs);

} // namespace dstar

#endif
