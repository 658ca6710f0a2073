/*
 * Binds the receiver before each test's body runs, then lets the test check what a program sent to
 * it.
 */
#include "testing/gateway_fixture.h"

#include "link/udp_endpoint.h"

namespace dstar {

void GatewayFixture::SetUp()
{
    receiver = std::make_unique<GatewayReceiver>(GATEWAY_PORT);
    // A fatal failure in SetUp keeps gtest from running the test's body, so tests may use receiver
    // unchecked.
    ASSERT_TRUE(receiver->isBound()) << receiver->bindError();
}

void GatewayFixture::expectRefused(const RunResult& result, const std::string& standardError,
                                   const std::string& name)
{
    EXPECT_EQ(result.exitStatus, 1) << name;
    EXPECT_EQ(result.standardError, standardError) << name;
    EXPECT_EQ(receiver->takeQueued().size(), 0u) << name << ": something was sent";
}

std::vector<Datagram> GatewayFixture::receiveStream(size_t frames)
{
    // For 3 frames this asks for 2 + 3 + 1 = 6 datagrams; the loop below adds any surplus.
    std::vector<Datagram> datagrams = receiver->receive(2 + frames + 1, WAIT_MS);
    for (Datagram& extra : receiver->takeQueued())
        datagrams.push_back(extra);
    return datagrams;
}

} // namespace dstar
