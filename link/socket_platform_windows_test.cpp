/*
 * Checks on real loopback sockets and the real clock that the Winsock side keeps the layer's
 * common behaviour: time since 1970, sender and length of a datagram, cutting to the buffer, and
 * error texts. The tests that open sockets first construct a SocketLibrary, which has to outlive
 * them.
 */
#include "link/socket_platform.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dstar {

namespace {

// What Winsock gives in the place of the kernel's stamps and counts.

int64_t systemClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(WindowsSocketPlatform, ReadsTheTimeOfDayInNanosecondsSince1970)
{
    // The reading is held between two of the standard clock, so a wrong epoch or unit would miss
    // by far more than the 20 ms allowed on each side.
    const int64_t beforeNs = systemClockNs();
    const int64_t nowNs = realtimeNowNs();
    const int64_t afterNs = systemClockNs();
    // The C runtime's clock may step more coarsely than the system's precise one.
    EXPECT_GE(nowNs, beforeNs - 20000000);
    EXPECT_LE(nowNs, afterNs + 20000000);
}

TEST(WindowsSocketPlatform, GivesADatagramWithItsSenderAndTheTimeOfReading)
{
    SocketLibrary library;
    ASSERT_TRUE(library.started());
    uint32_t loopback = 0;
    ASSERT_TRUE(parseIpv4("127.0.0.1", loopback));
    const int receiver = openUdpSocket();
    const int sender = openUdpSocket();
    ASSERT_TRUE(receiver != NO_SOCKET && sender != NO_SOCKET);
    // Port 0 lets the system choose a free one, which boundPort reads back later; fixed ports
    // could collide with other programs.
    ASSERT_TRUE(bindIpv4(receiver, loopback, 0));
    ASSERT_TRUE(bindIpv4(sender, loopback, 0));
    EXPECT_FALSE(enableArrivalTimes(receiver));
    uint32_t drops = 0;
    EXPECT_FALSE(droppedSoFar(receiver, drops));

    std::vector<uint8_t> buffer(LARGEST_DATAGRAM + 1);
    DatagramArrival arrival;
    int error = 0;
    // Nothing has been sent yet: on a blocking socket this would hang if readDatagram did not poll
    // first.
    EXPECT_EQ(readDatagram(receiver, buffer.data(), buffer.size(), arrival, error), DatagramRead::NONE);
    EXPECT_EQ(waitForDatagram(receiver, 0), 0);

    const std::string text = "DSVT";
    ASSERT_EQ(sendDatagram(sender, reinterpret_cast<const uint8_t*>(text.data()), text.size(), loopback,
                           boundPort(receiver)),
              long(text.size()));
    // Waits up to a second for the delivery, since readDatagram itself would answer NONE if it
    // came too early.
    ASSERT_EQ(waitForDatagram(receiver, 1000), 1);
    // Taken after the datagram is known to have arrived, so a receivedNs no earlier than this
    // shows the time of reading, not of arrival.
    const int64_t beforeNs = realtimeNowNs();
    ASSERT_EQ(readDatagram(receiver, buffer.data(), buffer.size(), arrival, error), DatagramRead::TAKEN);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + arrival.length), text);
    EXPECT_EQ(arrival.senderAddress, 0x7F000001u);
    EXPECT_EQ(arrival.senderPort, boundPort(sender));
    EXPECT_FALSE(arrival.stampedByKernel);
    EXPECT_GE(arrival.receivedNs, beforeNs);
    closeSocket(sender);
    closeSocket(receiver);
}

TEST(WindowsSocketPlatform, CutsADatagramLongerThanTheBuffer)
{
    SocketLibrary library;
    uint32_t loopback = 0;
    ASSERT_TRUE(parseIpv4("127.0.0.1", loopback));
    const int receiver = openUdpSocket();
    ASSERT_TRUE(bindIpv4(receiver, loopback, 0));
    const std::string text(100, 'x');
    // One socket is enough: it sends to its own port.
    ASSERT_EQ(sendDatagram(receiver, reinterpret_cast<const uint8_t*>(text.data()), text.size(), loopback,
                           boundPort(receiver)),
              long(text.size()));
    ASSERT_EQ(waitForDatagram(receiver, 1000), 1);
    uint8_t buffer[10];
    DatagramArrival arrival;
    int error = 0;
    ASSERT_EQ(readDatagram(receiver, buffer, sizeof buffer, arrival, error), DatagramRead::TAKEN);
    // Of the 100 bytes sent, 10 fit. The cut must come back as a taken datagram with the stored
    // length, not as the error Winsock makes of it.
    EXPECT_EQ(arrival.length, sizeof buffer);
    closeSocket(receiver);
}

TEST(WindowsSocketPlatform, DescribesTheErrorsOfAListenerInLinuxWords)
{
    EXPECT_EQ(socketErrorText(errorNumberOf(SocketError::ADDRESS_IN_USE)), "Address already in use");
    // The two kinds have different numbers on Windows, hence different texts.
    EXPECT_EQ(socketErrorText(errorNumberOf(SocketError::PORT_HELD_ALONE)), "Permission denied");
}

} // namespace

} // namespace dstar
