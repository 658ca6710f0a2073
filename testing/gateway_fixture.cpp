#include "testing/gateway_fixture.h"

#include "link/udp_endpoint.h"
#include "testing/fault_report.h"
#include "testing/tested_program.h"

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

void GatewayFixture::expectEachRefused(const std::string& program, const std::vector<Refusal>& rows)
{
    std::string leftOut;
    for (const Refusal& row : rows) {
        if (!reachesTheProgramAsGiven(program, row.arguments, row.environment)) {
            leftOut += std::string(" \"") + row.name + "\"";
            continue;
        }
        const RunResult result = runProgram(program, optionsOf(row.arguments, row.environment));
        expectNoFaultReport(result, row.name);
        expectRefused(result, row.standardError, row.name);
    }
    if (!leftOut.empty())
        GTEST_SKIP() << "partly skipped: Wine cannot hand a Windows program the command lines of" << leftOut;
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
