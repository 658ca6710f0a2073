#include "link/socket_platform.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "link/arrival_time_warm_up.h"
#include "link/frame_clock.h"
#include "testing/program_run.h"

namespace dstar {

namespace {

// A UDP socket on 127.0.0.1 at a port the system chose, closed at destruction.
class LoopbackSocket {
public:
    LoopbackSocket() : handle(openUdpSocket()), port(0)
    {
        parseIpv4("127.0.0.1", address);
        bound = handle >= 0 && bindIpv4(handle, address, 0) && (port = boundPort(handle)) != 0;
    }
    ~LoopbackSocket()
    {
        if (handle >= 0)
            closeSocket(handle);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool sendTo(const LoopbackSocket& other, const std::string& text) const
    {
        return sendDatagram(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size(), other.address,
                            other.port) == long(text.size());
    }

    SocketLibrary library;
    int handle;
    bool bound;
    uint32_t address = 0; // network byte order
    uint16_t port;
};

// One datagram read without waiting, whole.
struct Taken {
    bool taken = false;
    std::string text;
    DatagramArrival arrival;
};

Taken takeOne(const LoopbackSocket& receiver)
{
    std::vector<uint8_t> buffer(LARGEST_DATAGRAM + 1);
    Taken one;
    int error = 0;
    one.taken = readDatagram(receiver.handle, buffer.data(), buffer.size(), one.arrival, error) ==
        DatagramRead::TAKEN;
    one.text.assign(buffer.begin(), buffer.begin() + one.arrival.length);
    return one;
}

// The arrival of a datagram read 50 ms after it came is the kernel's, taken
// while it was sent: in nanoseconds or, where only SO_TIMESTAMP is to be had
// (under qemu-user), in microseconds, so at most 1 us before the send began.
TEST(TimestampedDatagram, GivesTheKernelsArrivalTimeNotTheTimeOfReading)
{
    LoopbackSocket receiver;
    LoopbackSocket sender;
    ASSERT_TRUE(receiver.bound && sender.bound);
    ASSERT_TRUE(enableArrivalTimes(receiver.handle)) << "the kernel stamps no datagram on this platform";
    // The first socket of the system to ask for stamps turns them on a little
    // later: a datagram that came before would carry the time of its reading.
    ASSERT_TRUE(warmUpArrivalTimes());

    const int64_t beforeNs = realtimeNs();
    ASSERT_TRUE(sender.sendTo(receiver, "DSVT"));
    const int64_t afterNs = realtimeNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const Taken one = takeOne(receiver);
    ASSERT_TRUE(one.taken);
    EXPECT_TRUE(one.arrival.stampedByKernel);
    EXPECT_EQ(one.text, "DSVT");
    EXPECT_EQ(one.arrival.senderPort, sender.port);
    EXPECT_EQ(one.arrival.senderAddress, 0x7F000001u) << "in host byte order";
    EXPECT_GE(one.arrival.receivedNs, beforeNs - 1000);
    EXPECT_LE(one.arrival.receivedNs, afterNs);
    EXPECT_LT(one.arrival.receivedNs, realtimeNs() - 40 * NS_PER_MS);
}

TEST(TimestampedDatagram, WithoutArrivalTimesGivesTheTimeOfReadingAndSaysSo)
{
    LoopbackSocket receiver;
    LoopbackSocket sender;
    ASSERT_TRUE(receiver.bound && sender.bound);
    ASSERT_TRUE(sender.sendTo(receiver, "DSVT"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const int64_t beforeReadingNs = realtimeNs();
    const Taken one = takeOne(receiver);
    ASSERT_TRUE(one.taken);
    EXPECT_FALSE(one.arrival.stampedByKernel);
    EXPECT_GE(one.arrival.receivedNs, beforeReadingNs);
    EXPECT_LE(one.arrival.receivedNs, realtimeNs());
}

TEST(TimestampedDatagram, TakesNothingWhenNoneWaits)
{
    LoopbackSocket receiver;
    ASSERT_TRUE(receiver.bound);
    ASSERT_TRUE(enableArrivalTimes(receiver.handle));
    EXPECT_FALSE(takeOne(receiver).taken);
}

// A queue far too small for what is sent: the kernel drops the rest and says
// how many, with the next datagram queued after the drops and when asked.
TEST(TimestampedDatagram, CountsTheDatagramsTheKernelDroppedWhenTheQueueWasFull)
{
    LoopbackSocket receiver;
    LoopbackSocket sender;
    ASSERT_TRUE(receiver.bound && sender.bound);
    enableDropCount(receiver.handle);
    EXPECT_GT(raiseReceiveBuffer(receiver.handle, 1), 0); // the kernel's smallest
    uint32_t dropped = 0;
    if (!droppedSoFar(receiver.handle, dropped))
        GTEST_SKIP() << "this platform does not say what it dropped (SO_MEMINFO)";
    EXPECT_EQ(dropped, 0u);
    constexpr int SENT = 200;
    for (int i = 0; i < SENT; ++i)
        ASSERT_TRUE(sender.sendTo(receiver, std::string(100, 'x')));
    ASSERT_TRUE(droppedSoFar(receiver.handle, dropped));
    ASSERT_GT(dropped, 0u);

    uint8_t buffer[LARGEST_DATAGRAM + 1];
    DatagramArrival arrival;
    int error = 0;
    int queued = 0;
    while (readDatagram(receiver.handle, buffer, sizeof buffer, arrival, error) == DatagramRead::TAKEN) {
        EXPECT_EQ(arrival.length, 100u);
        EXPECT_EQ(arrival.kernelDrops, 0u) << "queued before the first drop";
        ++queued;
    }
    EXPECT_EQ(uint32_t(queued) + dropped, uint32_t(SENT));
    ASSERT_TRUE(sender.sendTo(receiver, "DSVT"));
    ASSERT_EQ(readDatagram(receiver.handle, buffer, sizeof buffer, arrival, error), DatagramRead::TAKEN);
    EXPECT_EQ(arrival.kernelDrops, dropped) << "queued after them";
}

TEST(TimestampedDatagram, TakesTheLargestDatagramAndAnEmptyOneWhole)
{
    LoopbackSocket receiver;
    LoopbackSocket sender;
    ASSERT_TRUE(receiver.bound && sender.bound);
    raiseReceiveBuffer(receiver.handle, 1 << 20);
    ASSERT_TRUE(sender.sendTo(receiver, std::string(LARGEST_DATAGRAM, 'x')));
    ASSERT_TRUE(sender.sendTo(receiver, ""));
    std::vector<uint8_t> buffer(LARGEST_DATAGRAM + 1);
    DatagramArrival arrival;
    int error = 0;
    ASSERT_EQ(readDatagram(receiver.handle, buffer.data(), buffer.size(), arrival, error),
              DatagramRead::TAKEN);
    EXPECT_EQ(arrival.length, LARGEST_DATAGRAM);
    ASSERT_EQ(readDatagram(receiver.handle, buffer.data(), buffer.size(), arrival, error),
              DatagramRead::TAKEN);
    EXPECT_EQ(arrival.length, 0u);
    EXPECT_EQ(readDatagram(receiver.handle, buffer.data(), buffer.size(), arrival, error),
              DatagramRead::NONE);
}

} // namespace

} // namespace dstar
