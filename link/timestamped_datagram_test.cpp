#include "link/timestamped_datagram.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "link/arrival_time_warm_up.h"
#include "testing/program_run.h"

namespace dstar {

namespace {

constexpr int64_t MS = 1000000; // nanoseconds

// A UDP socket on 127.0.0.1 at a port the system chose, closed at destruction.
class LoopbackSocket {
public:
    LoopbackSocket() : handle(::socket(AF_INET, SOCK_DGRAM, 0)), address()
    {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bound = handle >= 0 &&
            ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    }
    ~LoopbackSocket()
    {
        if (handle >= 0)
            ::close(handle);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool sendTo(const LoopbackSocket& other, const std::string& text) const
    {
        return ::sendto(handle, text.data(), text.size(), 0,
                        reinterpret_cast<const sockaddr*>(&other.address),
                        sizeof other.address) == ssize_t(text.size());
    }

    int handle;
    bool bound;
    sockaddr_in address;
};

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

    std::vector<uint8_t> bytes;
    sockaddr_in from;
    int64_t receivedNs = 0;
    bool stampedByKernel = false;
    ASSERT_TRUE(takeDatagram(receiver.handle, bytes, from, receivedNs, stampedByKernel));
    EXPECT_TRUE(stampedByKernel);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "DSVT");
    EXPECT_EQ(from.sin_port, sender.address.sin_port);
    EXPECT_GE(receivedNs, beforeNs - 1000);
    EXPECT_LE(receivedNs, afterNs);
    EXPECT_LT(receivedNs, realtimeNs() - 40 * MS);
}

TEST(TimestampedDatagram, WithoutArrivalTimesGivesTheTimeOfReadingAndSaysSo)
{
    LoopbackSocket receiver;
    LoopbackSocket sender;
    ASSERT_TRUE(receiver.bound && sender.bound);
    ASSERT_TRUE(sender.sendTo(receiver, "DSVT"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::vector<uint8_t> bytes;
    sockaddr_in from;
    int64_t receivedNs = 0;
    bool stampedByKernel = true;
    const int64_t beforeReadingNs = realtimeNs();
    ASSERT_TRUE(takeDatagram(receiver.handle, bytes, from, receivedNs, stampedByKernel));
    EXPECT_FALSE(stampedByKernel);
    EXPECT_GE(receivedNs, beforeReadingNs);
    EXPECT_LE(receivedNs, realtimeNs());
}

TEST(TimestampedDatagram, TakesNothingWhenNoneWaits)
{
    LoopbackSocket receiver;
    ASSERT_TRUE(receiver.bound);
    ASSERT_TRUE(enableArrivalTimes(receiver.handle));
    std::vector<uint8_t> bytes;
    sockaddr_in from;
    int64_t receivedNs = 0;
    bool stampedByKernel = false;
    EXPECT_FALSE(takeDatagram(receiver.handle, bytes, from, receivedNs, stampedByKernel));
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
