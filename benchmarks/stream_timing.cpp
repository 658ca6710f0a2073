/*
 * Measures how a received stream keeps to its frame grid. The leading header packets fix the start
 * time, and each later datagram up to the end frame gets a lateness against it. That list is then
 * reduced to ranks and counts, an end-to-end drift or a fitted trend.
 */
#include "benchmarks/stream_timing.h"

#include <algorithm>

#include "link/packet_layout.h"
#include "link/voice_frame.h"

namespace dstar {

namespace {

// The element of sorted values at nearest rank ceil(perCent / 100 * count).
int64_t nearestRank(const std::vector<int64_t>& sorted, size_t perCent)
{
    // Adding 99 rounds the division up: for 4 values the median has rank (200 + 99) / 100 = 2 and
    // the 99th percentile rank (396 + 99) / 100 = 4. An empty list must not come here.
    const size_t rank = (perCent * sorted.size() + 99) / 100;
    return sorted[std::max<size_t>(rank, 1) - 1];
}

} // namespace

bool isEndFrame(const Bytes& packet)
{
    return isPacketOfKind(packet.data(), packet.size(), PACKET_KIND_VOICE) &&
        (packet[SEQUENCE_OFFSET] & END_OF_STREAM_FLAG) != 0;
}

size_t leadingHeaders(const std::vector<Datagram>& stream)
{
    size_t count = 0;
    while (count < stream.size() &&
           isPacketOfKind(stream[count].bytes.data(), stream[count].bytes.size(), PACKET_KIND_HEADER))
        ++count;
    return count;
}

std::vector<int64_t> frameLatenessNs(const std::vector<Datagram>& stream)
{
    std::vector<int64_t> lateness;
    const size_t first = leadingHeaders(stream);
    if (first == 0)
        return lateness;
    const int64_t startNs = stream[first - 1].receivedNs;
    for (size_t i = first; i < stream.size(); ++i) {
        if (isEndFrame(stream[i].bytes))
            break;
        // The frame number is the position in order of arrival, not the sequence byte, so after a
        // lost frame the later ones count as one period later.
        const int64_t dueNs = startNs + FRAME_PERIOD_NS * int64_t(lateness.size() + 1);
        lateness.push_back(stream[i].receivedNs - dueNs);
    }
    return lateness;
}

PacingFigures summarisePacing(std::vector<int64_t> latenessNs)
{
    PacingFigures figures;
    if (latenessNs.empty())
        return figures;
    std::sort(latenessNs.begin(), latenessNs.end());
    figures.frames = latenessNs.size();
    figures.medianNs = nearestRank(latenessNs, 50);
    figures.percentile99Ns = nearestRank(latenessNs, 99);
    figures.maximumNs = latenessNs.back();
    // lower_bound leaves a lateness of exactly 0 out of early; upper_bound leaves one of exactly
    // FAR_LATE_NS out of farLate.
    figures.early = size_t(std::lower_bound(latenessNs.begin(), latenessNs.end(), 0) - latenessNs.begin());
    figures.farLate =
        size_t(latenessNs.end() - std::upper_bound(latenessNs.begin(), latenessNs.end(), FAR_LATE_NS));
    return figures;
}

int64_t driftNs(const std::vector<int64_t>& latenessNs)
{
    return latenessNs.size() < 2 ? 0 : latenessNs.back() - latenessNs.front();
}

int64_t trendNs(const std::vector<int64_t>& latenessNs)
{
    const size_t count = latenessNs.size();
    if (count < 2)
        return 0;
    // Frame numbers are centred on their mean, so the sums stay small.
    const double meanIndex = double(count - 1) / 2;
    double meanLateness = 0;
    for (const int64_t value : latenessNs)
        meanLateness += double(value) / double(count);
    double covariance = 0;
    double variance = 0;
    for (size_t i = 0; i < count; ++i) {
        const double offset = double(i) - meanIndex;
        covariance += offset * (double(latenessNs[i]) - meanLateness);
        variance += offset * offset;
    }
    // Slope times count - 1 is the rise: for {0, 2, 4} the slope is 4 / 2 and the result 4. Two or
    // more frames keep variance above 0.
    return int64_t(covariance / variance * double(count - 1));
}

} // namespace dstar
