// The listener on a real socket of the loopback, fed by the test.

#include <algorithm>
#include <cstdio>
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
        // Sent on the loopback, they are mostly all queued when sendto returns, and
        // one poll takes all ten; a busy kernel may deliver some later, to a later
        // poll. The bound holds in each poll: of those one poll takes, it keeps as
        // many as there is room for.
        const size_t before = listener.counts().strays;
        size_t taken = 0;
        size_t kept = 0;
        int polls = 0;
        for (; taken < 10 && polls < 100; ++polls) {
            std::vector<FinishedStream> finished;
            std::vector<std::vector<uint8_t>> strays;
            ASSERT_TRUE(listener.poll(1000, finished, strays, error)) << row.name << ": " << error;
            const size_t inThisPoll = listener.counts().strays - before - taken;
            EXPECT_EQ(strays.size(), std::min(inThisPoll, row.heldBytes / 1000)) << row.name;
            taken += inThisPoll;
            kept += strays.size();
            notShown += inThisPoll - strays.size();
        }
        ASSERT_EQ(taken, 10u) << row.name;
        if (polls == 1)
            EXPECT_EQ(kept, row.kept) << row.name;
        else
            std::printf("%s: the ten came in %d polls\n", row.name.c_str(), polls);
        EXPECT_EQ(listener.counts().straysNotShown, notShown) << row.name;
    }
    closeSocket(sender);
}

} // namespace

} // namespace dstar
