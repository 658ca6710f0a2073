/*
 * Checks the timing figures against hand-made streams and lateness lists. Two helpers build header
 * and voice packets with chosen arrival times, so packet recognition runs on the bytes the link
 * code writes. The tests walk tables of named cases, and the name is printed with a failed check
 * to tell which row broke.
 */
#include "benchmarks/stream_timing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/frame_clock.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "testing/stream_checks.h"

namespace dstar {

namespace {

// The header fields keep their defaults, since the timing code looks at a packet's kind and
// arrival time alone.
Datagram headerAt(int64_t receivedNs)
{
    StreamHeader header;
    Bytes packet(HEADER_PACKET_LENGTH);
    writeHeaderPacket(header, packet.data());
    return {packet, receivedNs, 0};
}

Datagram frameAt(uint8_t sequence, int64_t receivedNs)
{
    VoiceFrame frame;
    frame.sequence = sequence;
    Bytes packet(VOICE_PACKET_LENGTH);
    writeVoicePacket(frame, packet.data());
    return {packet, receivedNs, 0};
}

// Two header copies at 1000 and 1001 ms, then a frame at each of the given times.
std::vector<Datagram> streamWithFramesAt(const std::vector<int64_t>& framesNs)
{
    std::vector<Datagram> stream = {headerAt(1000 * NS_PER_MS), headerAt(1001 * NS_PER_MS)};
    // Sequence numbers run 0 to 20 and start again, so none of them carries the end flag 0x40 and
    // every frame here counts as data.
    for (size_t i = 0; i < framesNs.size(); ++i)
        stream.push_back(frameAt(uint8_t(i % 21), framesNs[i]));
    return stream;
}

TEST(StreamTiming, LatenessCountsFromTheLastLeadingHeaderCopyAndStopsAtTheEndFrame)
{
    struct Case {
        std::string name;
        std::vector<Datagram> stream;
        size_t headers;
        std::vector<int64_t> lateness;
    };
    std::vector<Datagram> ended = streamWithFramesAt({1021 * NS_PER_MS, 1043 * NS_PER_MS});
    // 0x42 is sequence 2 with the flag bit 0x40 set, so the count stops here.
    ended.push_back(frameAt(0x42, 1061 * NS_PER_MS));
    ended.push_back(frameAt(0x03, 1062 * NS_PER_MS)); // after the end: not this stream's
    std::vector<Datagram> oneCopy = streamWithFramesAt({1021 * NS_PER_MS});
    oneCopy.erase(oneCopy.begin() + 1); // frame 0 is due at 1020 ms
    std::vector<Datagram> headerless = streamWithFramesAt({1021 * NS_PER_MS});
    headerless.erase(headerless.begin(), headerless.begin() + 2);
    // With the last header at 1001 ms, frames are due at 1021, 1041 and 1061 ms. Arrivals at 1021,
    // 1045 and 1060 give 0, 4 and -1 ms; in the burst, arrivals microseconds apart lose about 20
    // ms of lateness from one frame to the next.
    const std::vector<Case> cases = {
        {"on time, late, early",
         streamWithFramesAt({1021 * NS_PER_MS, 1045 * NS_PER_MS, 1060 * NS_PER_MS}),
         2,
         {0, 4 * NS_PER_MS, -1 * NS_PER_MS}},
        {"a burst after a stall",
         streamWithFramesAt({1121 * NS_PER_MS, 1121 * NS_PER_MS + 5000, 1121 * NS_PER_MS + 9000}),
         2,
         {100 * NS_PER_MS, 80 * NS_PER_MS + 5000, 60 * NS_PER_MS + 9000}},
        {"the end frame is not a data frame", ended, 2, {0, 2 * NS_PER_MS}},
        {"one header copy", oneCopy, 1, {1 * NS_PER_MS}},
        {"headers only", streamWithFramesAt({}), 2, {}},
        {"no header first", headerless, 0, {}},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(leadingHeaders(row.stream), row.headers) << row.name;
        EXPECT_EQ(frameLatenessNs(row.stream), row.lateness) << row.name;
    }
}

TEST(StreamTiming, SummaryTakesNearestRanksOfTheSortedLateness)
{
    struct Case {
        std::string name;
        std::vector<int64_t> lateness;
        PacingFigures expected;
    };
    std::vector<int64_t> hundred;
    for (int64_t i = 100; i >= 1; --i)
        hundred.push_back(i); // in reverse: the summary sorts
    // Doubling the list checks the rank arithmetic: rank 100 of 200 is still 50, and rank 198 is
    // still 99.
    std::vector<int64_t> twoHundred = hundred;
    twoHundred.insert(twoHundred.end(), hundred.begin(), hundred.end());
    // Expected values stand in field order: frames, median, 99th percentile, maximum, early,
    // farLate. {-5, 0, -1, 4} sorts to -5, -1, 0, 4, so rank 2 gives the median -1, and the two
    // negatives are early.
    const std::vector<Case> cases = {
        {"none", {}, {0, 0, 0, 0, 0, 0}},
        {"one", {7}, {1, 7, 7, 7, 0, 0}},
        {"two: the median is the lower", {9, 3}, {2, 3, 9, 9, 0, 0}},
        {"1 to 100", hundred, {100, 50, 99, 100, 0, 0}},
        {"1 to 100 twice", twoHundred, {200, 50, 99, 100, 0, 0}},
        {"early frames, and one exactly on time", {-5, 0, -1, 4}, {4, -1, 4, 4, 2, 0}},
        {"past one idle sleep, and one exactly at its end",
         {10 * NS_PER_MS + 1, 10 * NS_PER_MS, 3 * NS_PER_MS, 25 * NS_PER_MS},
         {4, 10 * NS_PER_MS, 25 * NS_PER_MS, 25 * NS_PER_MS, 0, 2}},
    };
    for (const Case& row : cases) {
        const PacingFigures figures = summarisePacing(row.lateness);
        EXPECT_EQ(figures.frames, row.expected.frames) << row.name;
        EXPECT_EQ(figures.medianNs, row.expected.medianNs) << row.name;
        EXPECT_EQ(figures.percentile99Ns, row.expected.percentile99Ns) << row.name;
        EXPECT_EQ(figures.maximumNs, row.expected.maximumNs) << row.name;
        EXPECT_EQ(figures.early, row.expected.early) << row.name;
        EXPECT_EQ(figures.farLate, row.expected.farLate) << row.name;
    }
}

TEST(StreamTiming, DriftAndTrendTellASteadySlideFromNoiseAtTheEnds)
{
    struct Case {
        std::string name;
        std::vector<int64_t> lateness;
        int64_t drift;
        int64_t trend;
    };
    std::vector<int64_t> sliding;  // 1 µs later each frame
    std::vector<int64_t> sawtooth; // 0 to 9 ms again and again: no drift
    std::vector<int64_t> lateEnd;  // on time throughout, then one frame 10 ms late
    // 1001 frames make 1000 steps, so the slide ends at exactly 1 ms, and the sawtooth ends on
    // 1000 % 10 = 0, the value it began with.
    for (int64_t i = 0; i < 1001; ++i) {
        sliding.push_back(i * 1000);
        sawtooth.push_back((i % 10) * NS_PER_MS);
        lateEnd.push_back(0);
    }
    lateEnd.back() = 10 * NS_PER_MS;
    const std::vector<Case> cases = {
        {"none", {}, 0, 0},
        {"one", {5 * NS_PER_MS}, 0, 0},
        {"a steady slide of 1 ms in 1000 frames", sliding, NS_PER_MS, NS_PER_MS},
        {"a sawtooth of the idle sleep", sawtooth, 0, 0},
        {"one late frame at the end", lateEnd, 10 * NS_PER_MS, 0},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(driftNs(row.lateness), row.drift) << row.name;
        // The tolerance of 0.1 ms is needed: the fitted rise is about 0.07 ms for the sawtooth and
        // 0.06 ms for the single late frame, not exactly 0.
        EXPECT_NEAR(double(trendNs(row.lateness)), double(row.trend), 0.1 * NS_PER_MS) << row.name;
    }
}

} // namespace

} // namespace dstar
