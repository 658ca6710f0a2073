#ifndef TESTING_STREAM_CHECKS_H
#define TESTING_STREAM_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/frame_clock.h"
#include "testing/gateway_receiver.h"

namespace dstar {

// The stream identifier of a link packet (bytes 12 and 13), 0 for a packet too short.
uint16_t streamIdOf(const Bytes& packet);
std::string hexId(uint16_t id);

// The checks of pacing below need the kernel's arrival times: where the
// platform stamps no datagram, they say so and skip the test (GTEST_SKIP) in
// place of checking times of reading, which a stream read after it ended would
// make one burst.

// A stream as received: two header copies, then datagrams that each take one 20 ms
// slot of the grid. Checks that slot n left no earlier than 20 * (n + 1) ms after
// the second header (the stopwatch starts after it) and that the datagrams came in
// order.
void expectNoSlotEarly(const std::vector<Datagram>& stream, size_t slots, const std::string& name = "");

// Checks that no slot of the stream left more than limitNs after it fell due.
void expectNoSlotLate(const std::vector<Datagram>& stream, size_t slots, int64_t limitNs,
                      const std::string& name = "");

// Checks that stream carries the datagrams of reference (what the same program
// run sent alone and without load), byte for byte and in the same order, but for
// the stream identifier, which is its own and the same throughout.
void expectSameStreamAs(const std::vector<Datagram>& stream, const std::vector<Datagram>& reference,
                        const std::string& name = "");

// The moment 1 ms after the first slot of the stream's grid that falls due at or
// after notBeforeNs (receiver's clock). A sender resumed then from a stall has its
// next slot 19 ms away, and it sleeps until a slot is due, so a second pass cannot
// begin sooner than 19 ms after the first.
int64_t justAfterASlotNs(const std::vector<Datagram>& stream, int64_t notBeforeNs);

// For a stream whose sender was stopped and resumed at resumedNs, just after a slot
// fell due (justAfterASlotNs): checks that at least leastOverdue slots fell due
// while it was stopped, and that they all left within half the time a sender
// that sent one of them a pass would take. That the catch-up is one pass of the
// sender's loop exactly is checked by StreamSender's own test, which counts the
// passes.
void expectOverdueInOneBurst(const std::vector<Datagram>& stream, size_t slots, int64_t resumedNs,
                             size_t leastOverdue, const std::string& name = "");

} // namespace dstar

#endif
