/*
 * Runs UdpEndpoint on real sockets and checks both what it returns and what it logs. A
 * GatewayReceiver takes the datagrams or occupies a port, while a LogCapture, set up before the
 * endpoint so that messages of the constructor count too, collects the text. The failures are
 * provoked through the system itself: a datagram too long, no descriptor left, a port already
 * held, a name that does not resolve.
 */
#include "link/udp_endpoint.h"

#include <cstring>
#include <gtest/gtest.h>

#include "testing/bytes.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"
#include "testing/open_files.h"

namespace dstar {

namespace {

// Gives the address in the order it has in memory, so that the expected text is the same on hosts
// of either byte order.
Bytes memoryBytes(uint32_t address)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &address, 4);
    return bytes;
}

TEST(UdpEndpoint, SendsADatagramFromAnUnboundSocket)
{
    GatewayReceiver receiver(0);
    ASSERT_TRUE(receiver.isBound()) << receiver.bindError();
    LogCapture log;
    UdpEndpoint endpoint(wxEmptyString);
    ASSERT_TRUE(endpoint.open());

    const Bytes payload = textBytes("DSVT datagram");
    EXPECT_TRUE(endpoint.write(payload.data(), unsigned(payload.size()), UdpEndpoint::lookup(GATEWAY_HOST),
                               0x10000u + receiver.port())); // only the low 16 bits of a port count
    endpoint.close();

    Datagram datagram;
    ASSERT_TRUE(receiver.receive(datagram, 200));
    EXPECT_EQ(datagram.bytes, payload);
    EXPECT_EQ(log.text(), "");
}

TEST(UdpEndpoint, AFailedSendIsLoggedWithTheLocalPort)
{
    LogCapture log;
    UdpEndpoint endpoint(wxEmptyString);
    ASSERT_TRUE(endpoint.open());
    // Longer than any UDP datagram can be: the system refuses it with EMSGSIZE
    // before it looks for a route, so the fault is the same on every host.
    const Bytes tooLong(65536, 0);
    EXPECT_FALSE(endpoint.write(tooLong.data(), unsigned(tooLong.size()), UdpEndpoint::lookup(GATEWAY_HOST),
                                GATEWAY_PORT));
    endpoint.close();
    // The number differs between platforms, so it is looked up by its meaning.
    const int tooLongError = errorNumberOf(SocketError::MESSAGE_TOO_LONG);
    EXPECT_EQ(log.count("Error returned from sendto (port: 0), err: " + std::to_string(tooLongError)), 1u)
        << log.text();
}

TEST(UdpEndpoint, OpenFailsWhenNoDescriptorIsLeft)
{
    if (!OpenFileLimit::limitsAnything())
        GTEST_SKIP() << "skipped on Windows: it has no descriptor limit to lower";
    LogCapture log;
    UdpEndpoint endpoint(wxEmptyString);
    bool opened = false;
    {
        // The limit is in force for open alone: the scope ends before the checks, which may need
        // descriptors themselves.
        const OpenFileLimit noneLeft(0);
        opened = endpoint.open();
    }

    EXPECT_FALSE(opened);
    // 24 is EMFILE, the error for a process that has no descriptor left.
    EXPECT_EQ(log.count("Cannot create the UDP socket, err: 24"), 1u) << log.text();
}

TEST(UdpEndpoint, BindsWhenGivenALocalPort)
{
    uint16_t freePort;
    {
        // The system picks a port for the probe, whose destruction at the end of the scope frees
        // it for the endpoint below.
        const GatewayReceiver probe(0);
        freePort = probe.port();
    }
    const GatewayReceiver holder(0); // holds its port without address reuse
    LogCapture log;

    UdpEndpoint bound("127.0.0.1", freePort);
    EXPECT_TRUE(bound.open()) << log.text();
    bound.close();

    UdpEndpoint invalid("not.an.address", freePort);
    EXPECT_FALSE(invalid.open());
    // The address is checked after the socket is made, so there is a socket to close although open
    // failed.
    invalid.close();
    EXPECT_EQ(log.count("The address is invalid - not.an.address"), 1u) << log.text();

    // The endpoint allows address reuse, but that does not help against a holder that did not
    // allow it, so the bind is refused.
    UdpEndpoint taken("127.0.0.1", holder.port());
    EXPECT_FALSE(taken.open());
    taken.close();
    const int inUse = errorNumberOf(SocketError::PORT_HELD_ALONE);
    const std::string message = "Cannot bind the UDP address (port: " + std::to_string(holder.port()) +
        "), err: " + std::to_string(inUse);
    EXPECT_EQ(log.count(message), 1u) << log.text();
}

TEST(UdpEndpointLookup, TakesADottedAddressAsItStands)
{
    LogCapture log;
    EXPECT_EQ(hexText(memoryBytes(UdpEndpoint::lookup("127.0.0.1"))), "7F 00 00 01");
    // Four different bytes would show any change of their order.
    EXPECT_EQ(hexText(memoryBytes(UdpEndpoint::lookup("10.1.2.3"))), "0A 01 02 03");
    EXPECT_EQ(log.text(), "");
}

TEST(UdpEndpointLookup, AnUnknownNameIsLoggedAndGivesNoAddress)
{
    LogCapture log;
    // The top-level name invalid is reserved and never assigned, so the lookup is bound to fail.
    EXPECT_EQ(UdpEndpoint::lookup("no-such-host.invalid"), ADDRESS_NONE);
    EXPECT_EQ(log.count("Cannot find address for host no-such-host.invalid"), 1u) << log.text();
}

} // namespace

} // namespace dstar
