// The listener on a real socket of the loopback, fed by the test.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dsvtdump/stream_listener.h"
#include "link/socket_platform.h"
#include "testing/bytes.h"

namespace dstar {

namespace {

TEST(StreamListener, HoldsStraysUpToItsBoundInAPollAndCountsTheRest)
{
    StreamListener listener;
    std::string error;
    ASSERT_TRUE(listener.open("127.0.0.1", 0, error)) << error;
    ASSERT_NE(listener.port(), 0);
    struct Case {
        std::string name;
        size_t heldBytes;
        size_t kept;
    };
    // Ten datagrams of 1,000 bytes that are not link packets, queued before the poll.
    const std::vector<Case> cases = {
        {"room for all", 10000, 10},
        {"room for four and a half", 4500, 4},
        {"room for none", 999, 0},
    };
    size_t notShown = 0;
    const SocketLibrary library;
    const int sender = openUdpSocket();
    ASSERT_NE(sender, NO_SOCKET);
    const uint32_t loopback = dottedAddress("127.0.0.1");
    for (const Case& row : cases) {
        listener.keepStrays(row.heldBytes);
        const Bytes stray(1000, 'X');
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(sendDatagram(sender, stray.data(), stray.size(), loopback, listener.port()), 1000)
                << row.name;
        // A datagram sent on the loopback is queued when sendto returns: one poll
        // takes all ten.
        const size_t before = listener.counts().strays;
        std::vector<FinishedStream> finished;
        std::vector<std::vector<uint8_t>> strays;
        ASSERT_TRUE(listener.poll(1000, finished, strays, error)) << row.name << ": " << error;
        ASSERT_EQ(listener.counts().strays - before, 10u) << row.name;
        EXPECT_EQ(strays.size(), row.kept) << row.name;
        notShown += 10 - row.kept;
        EXPECT_EQ(listener.counts().straysNotShown, notShown) << row.name;
    }
    closeSocket(sender);
}

} // namespace

} // namespace dstar
