#include "link/udp_endpoint.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include "testing/log_capture.h"

namespace dstar {

namespace {

// How each endpoint starts Winsock, which only Windows has.

TEST(UdpEndpoint, AFailedWinsockStartUpIsLoggedAndOpenFails)
{
    // Winsock offers no version 0.0: the start-up fails with WSAVERNOTSUPPORTED,
    // and with Winsock not started no socket can be made (WSANOTINITIALISED).
    LogCapture log;
    requestWinsockVersionForTests(0);
    UdpEndpoint endpoint(wxEmptyString);
    requestWinsockVersionForTests(MAKEWORD(2, 2));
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

} // namespace

} // namespace dstar
