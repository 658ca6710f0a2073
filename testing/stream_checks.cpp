/*
 * Checks the pacing of a received stream, one slot every 20 ms, and compares a stream with a
 * reference. Slot n is the datagram at HEADER_COPIES + n, after the header copies, and due times
 * count from the arrival of the last copy. The pacing checks first require enough datagrams, then
 * kernel arrival times.
 */
#include "testing/stream_checks.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "link/frame_clock.h"
#include "link/packet_layout.h"
#include "link/stream_header.h"

namespace dstar {

namespace {

// Slot 0 is due 20 ms after the last header copy and slot 4 after 100 ms. The stream must hold all
// header copies.
int64_t dueNs(const std::vector<Datagram>& stream, size_t slot)
{
    return stream[HEADER_COPIES - 1].receivedNs + int64_t(20 * (slot + 1)) * NS_PER_MS;
}

// False, with the test skipped and the reason given, when a datagram of the
// stream carries no kernel arrival time.
bool hasArrivalTimes(const std::vector<Datagram>& stream, const std::string& name)
{
    for (const Datagram& datagram : stream) {
        if (!datagram.stampedByKernel) {
            // GTEST_SKIP returns from the function it stands in, which must be void; the lambda
            // lets this one still return false, and the caller must then return itself.
            [&name] {
                GTEST_SKIP()
                    << name << (name.empty() ? "" : ": ")
                    << "pacing not checked: this platform gives no kernel receive time "
                       "(neither SO_TIMESTAMPNS nor SO_TIMESTAMP), and times of reading say nothing of it";
            }();
            return false;
        }
    }
    return true;
}
} // namespace

uint16_t streamIdOf(const Bytes& packet)
{
    // A packet too short to hold the two identifier bytes gives 0.
    return packet.size() < STREAM_ID_OFFSET + 2 ? 0 : packetStreamId(packet.data());
}

std::string hexId(uint16_t id)
{
    return hexText({uint8_t(id >> 8), uint8_t(id)});
}

void expectNoSlotEarly(const std::vector<Datagram>& stream, size_t slots, const std::string& name)
{
    ASSERT_GE(stream.size(), HEADER_COPIES + slots) << name;
    if (!hasArrivalTimes(stream, name))
        return;
    for (size_t n = 0; n < slots; ++n) {
        const Datagram& datagram = stream[HEADER_COPIES + n];
        EXPECT_GE(datagram.receivedNs, dueNs(stream, n)) << name << ": slot " << n << " early";
        // For slot 0 the datagram before is the last header copy.
        EXPECT_GE(datagram.receivedNs, stream[HEADER_COPIES + n - 1].receivedNs)
            << name << ": out of order at slot " << n;
    }
}

void expectNoSlotLate(const std::vector<Datagram>& stream, size_t slots, int64_t limitNs,
                      const std::string& name)
{
    ASSERT_GE(stream.size(), HEADER_COPIES + slots) << name;
    if (!hasArrivalTimes(stream, name))
        return;
    for (size_t n = 0; n < slots; ++n) {
        // Negative for an early slot, which passes here; expectNoSlotEarly is the check for that.
        const int64_t latenessNs = stream[HEADER_COPIES + n].receivedNs - dueNs(stream, n);
        EXPECT_LE(latenessNs, limitNs)
            << name << ": slot " << n << " late by " << latenessNs / NS_PER_MS << " ms";
    }
}

// Rounds up to the next slot time and adds 1 ms. With notBeforeNs 45 ms after the last header
// copy, periods is 3 and the result lies 61 ms after it; at exactly 40 ms it is 41 ms. A stream
// without all header copies makes at() throw.
int64_t justAfterASlotNs(const std::vector<Datagram>& stream, int64_t notBeforeNs)
{
    const int64_t startNs = stream.at(HEADER_COPIES - 1).receivedNs;
    // The first slot is due one period after the start.
    const int64_t periods =
        std::max<int64_t>(1, (notBeforeNs - startNs + 20 * NS_PER_MS - 1) / (20 * NS_PER_MS));
    return startNs + periods * 20 * NS_PER_MS + NS_PER_MS;
}

void expectOverdueInOneBurst(const std::vector<Datagram>& stream, size_t slots, int64_t resumedNs,
                             size_t leastOverdue, const std::string& name)
{
    ASSERT_GE(stream.size(), HEADER_COPIES + slots) << name;
    if (!hasArrivalTimes(stream, name))
        return;
    std::vector<size_t> overdue;
    for (size_t n = 0; n < slots; ++n) {
        // Slots that arrived before the resume are left out, as are those that fell due after it.
        if (dueNs(stream, n) <= resumedNs && stream[HEADER_COPIES + n].receivedNs >= resumedNs)
            overdue.push_back(n);
    }
    ASSERT_GE(overdue.size(), leastOverdue) << name << ": slots that fell due while the sender was stopped";
    // A sender that sent one of them a pass would send the last a period after
    // the one before, (count - 1) periods after the resume: half of that is the
    // bound, far beyond a busy machine's delays.
    const int64_t boundNs = int64_t(overdue.size() - 1) * FRAME_PERIOD_NS / 2;
    // Five overdue slots give a bound of two frame periods. A single one gives 0, which no arrival
    // can stay below, so the check needs at least two.
    for (size_t n : overdue) {
        const int64_t afterResumeNs = stream[HEADER_COPIES + n].receivedNs - resumedNs;
        EXPECT_LT(afterResumeNs, boundNs) << name << ": slot " << n << " left " << afterResumeNs / 1000
                                          << " us after the resume, not in the pass that caught up";
    }
}

void expectSameStreamAs(const std::vector<Datagram>& stream, const std::vector<Datagram>& reference,
                        const std::string& name)
{
    // Equal sizes also keep reference[i] in range below.
    ASSERT_EQ(stream.size(), reference.size()) << name << ": datagrams lost or added";
    if (stream.empty())
        return;
    const uint16_t id = streamIdOf(stream[0].bytes);
    for (size_t i = 0; i < stream.size(); ++i) {
        Bytes bytes = stream[i].bytes;
        EXPECT_EQ(streamIdOf(bytes), id) << name << ": datagram " << i << " of another stream";
        Bytes expected = reference[i].bytes;
        // Two runs may have different identifiers, so both are set to zero in copies and all other
        // bytes must match.
        for (Bytes* packet : {&bytes, &expected}) {
            if (packet->size() >= STREAM_ID_OFFSET + 2)
                (*packet)[STREAM_ID_OFFSET] = (*packet)[STREAM_ID_OFFSET + 1] = 0;
        }
        EXPECT_EQ(hexText(bytes), hexText(expected)) << name << ": datagram " << i;
    }
}

} // namespace dstar
