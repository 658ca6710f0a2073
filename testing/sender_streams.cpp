/*
 * Splits received datagrams by source port and checks that each port sent one stream with an
 * identifier of its own. Every identifier is compared with the first of its stream, and the
 * distinct ones are then counted.
 */
#include "testing/sender_streams.h"

#include <gtest/gtest.h>

#include "testing/stream_checks.h"

namespace dstar {

std::map<uint16_t, std::vector<Datagram>> streamsBySender(const std::vector<Datagram>& datagrams)
{
    std::map<uint16_t, std::vector<Datagram>> bySender;
    for (const Datagram& datagram : datagrams)
        bySender[datagram.sourcePort].push_back(datagram);
    return bySender;
}

std::set<uint16_t> expectStreamsOfTheirOwn(const std::vector<Datagram>& datagrams, size_t streams,
                                           size_t datagramsEach)
{
    const std::map<uint16_t, std::vector<Datagram>> bySender = streamsBySender(datagrams);
    std::set<uint16_t> ids;
    EXPECT_EQ(bySender.size(), streams);
    for (const auto& entry : bySender) {
        const std::vector<Datagram>& stream = entry.second;
        EXPECT_EQ(stream.size(), datagramsEach) << "stream from port " << entry.first;
        // A port has an entry only once a datagram was added to it, so the first element exists.
        const uint16_t id = streamIdOf(stream[0].bytes);
        ids.insert(id);
        for (size_t i = 1; i < stream.size(); ++i)
            EXPECT_EQ(streamIdOf(stream[i].bytes), id) << "datagram " << i << " of one stream";
    }
    // The set keeps a repeated identifier once: three senders, two of them sharing one, give 2.
    EXPECT_EQ(ids.size(), streams) << "programs started together shared a stream identifier";
    return ids;
}

} // namespace dstar
