#include "link/udp_endpoint.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/resource.h>
#endif

#include "testing/bytes.h"
#include "testing/gateway_receiver.h"
#include "testing/log_capture.h"

namespace dstar {

namespace {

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
#ifdef _WIN32
    const int tooLongError = WSAEMSGSIZE;
#else
    const int tooLongError = EMSGSIZE;
#endif
    EXPECT_EQ(log.count("Error returned from sendto (port: 0), err: " + std::to_string(tooLongError)), 1u)
        << log.text();
}

#ifdef _WIN32
TEST(UdpEndpoint, AFailedWinsockStartUpIsLoggedAndOpenFails)
{
    // Winsock offers no version 0.0: the start-up fails with WSAVERNOTSUPPORTED,
    // and with Winsock not started no socket can be made (WSANOTINITIALISED).
    LogCapture log;
    requestWinsockVersionForTests(0);
    UdpEndpoint endpoint(wxEmptyString);
    requestWinsockVersionForTests(0x0202);
    EXPECT_EQ(log.count("Error from WSAStartup"), 1u) << log.text();
    EXPECT_FALSE(endpoint.open());
    EXPECT_EQ(log.count("Cannot create the UDP socket, err: " + std::to_string(WSANOTINITIALISED)), 1u)
        << log.text();
}

TEST(UdpEndpoint, EachEndpointStartsAndCleansUpWinsockOnce)
{
    // Two endpoints, each started once: Winsock stays usable until the last is gone,
    // and the destructor cleans up whether the socket was closed or not.
    {
        UdpEndpoint first(wxEmptyString);
        {
            UdpEndpoint second(wxEmptyString);
            ASSERT_TRUE(second.open());
        } // never closed
        EXPECT_TRUE(first.open()) << "the second endpoint cleaned up the first one's start-up";
        first.close();
    }
    EXPECT_EQ(::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET) << "Winsock was left started";
    EXPECT_EQ(::WSAGetLastError(), WSANOTINITIALISED);
}
#endif

TEST(UdpEndpoint, OpenFailsWhenNoDescriptorIsLeft)
{
#ifdef _WIN32
    GTEST_SKIP() << "skipped on Windows: it has no descriptor limit to lower";
#else
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    LogCapture log;
    UdpEndpoint endpoint(wxEmptyString);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool opened = endpoint.open();
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(opened);
    EXPECT_EQ(log.count("Cannot create the UDP socket, err: 24"), 1u) << log.text();
#endif
}

TEST(UdpEndpoint, BindsWhenGivenALocalPort)
{
    uint16_t freePort;
    {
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
    invalid.close();
    EXPECT_EQ(log.count("The address is invalid - not.an.address"), 1u) << log.text();

    UdpEndpoint taken("127.0.0.1", holder.port());
    EXPECT_FALSE(taken.open());
    taken.close();
#ifdef _WIN32
    const int inUse = WSAEACCES; // what Windows gives for a port another socket holds alone
#else
    const int inUse = EADDRINUSE;
#endif
    const std::string message = "Cannot bind the UDP address (port: " + std::to_string(holder.port()) +
        "), err: " + std::to_string(inUse);
    EXPECT_EQ(log.count(message), 1u) << log.text();
}

TEST(UdpEndpointLookup, TakesADottedAddressAsItStands)
{
    LogCapture log;
    EXPECT_EQ(hexText(memoryBytes(UdpEndpoint::lookup("127.0.0.1"))), "7F 00 00 01");
    EXPECT_EQ(hexText(memoryBytes(UdpEndpoint::lookup("10.1.2.3"))), "0A 01 02 03");
    EXPECT_EQ(log.text(), "");
}

TEST(UdpEndpointLookup, AnUnknownNameIsLoggedAndGivesNoAddress)
{
    LogCapture log;
    EXPECT_EQ(UdpEndpoint::lookup("no-such-host.invalid"), ADDRESS_NONE);
    EXPECT_EQ(log.count("Cannot find address for host no-such-host.invalid"), 1u) << log.text();
}

} // namespace

} // namespace dstar
