#ifndef TESTING_SENDER_STREAMS_H
#define TESTING_SENDER_STREAMS_H

// The streams of programs run at the same time, told apart by the port they came from.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "testing/gateway_receiver.h"

namespace dstar {

// One stream per sender, each in order of arrival.
std::map<uint16_t, std::vector<Datagram>> streamsBySender(const std::vector<Datagram>& datagrams);

// Checks that the datagrams form streams streams of datagramsEach datagrams, one
// per sender, each with one stream identifier and no two with the same. Gives
// their identifiers.
std::set<uint16_t> expectStreamsOfTheirOwn(const std::vector<Datagram>& datagrams, size_t streams,
                                           size_t datagramsEach);

} // namespace dstar

#endif
