#ifndef LINK_TIMESTAMPED_DATAGRAM_H
#define LINK_TIMESTAMPED_DATAGRAM_H

#include <cstddef>
#include <cstdint>
#include <vector>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

namespace dstar {

// Reading datagrams with the kernel's time of arrival and its count of datagrams
// dropped, for the programs and tests that stand in for the gateway. The socket
// must have arrival times on (enableArrivalTimes); it stays the caller's. Every
// option that a stand-in gateway sets on its socket is set here. Windows stamps
// no datagram and counts no drops: there a datagram's time is that of reading it.

// The largest UDP payload over IPv4: a buffer one byte longer takes any whole.
constexpr size_t LARGEST_DATAGRAM = 65507;

// Asks the kernel to stamp each datagram that arrives on the socket: in
// nanoseconds (SO_TIMESTAMPNS) or, where that is refused (as qemu-user refuses
// it), in microseconds (SO_TIMESTAMP). False when the kernel refused both.
bool enableArrivalTimes(int socketHandle);
// Asks the kernel to hand its count of datagrams dropped on the socket (its
// queue full) along with each datagram (SO_RXQ_OVFL).
void enableDropCount(int socketHandle);
// Asks for a receive queue of bytes (SO_RCVBUF); the kernel caps it at its
// limit (net.core.rmem_max on Linux). Gives the size granted, 0 when unknown.
int raiseReceiveBuffer(int socketHandle, int bytes);
// The kernel's count of datagrams it has dropped on the socket up to now
// (SO_MEMINFO); false when the kernel does not say.
bool droppedSoFar(int socketHandle, uint32_t& drops);

// One datagram as read.
struct DatagramArrival {
    size_t length = 0;
    sockaddr_in sender = {};
    // CLOCK_REALTIME nanoseconds: the kernel's stamp, or when the datagram
    // carries none (stampedByKernel false) the time of reading (0 if the clock
    // cannot be read).
    int64_t receivedNs = 0;
    bool stampedByKernel = false;
    // The kernel's count of datagrams dropped on the socket when this one was
    // queued (with enableDropCount; 0 otherwise).
    uint32_t kernelDrops = 0;
};

enum class DatagramRead {
    TAKEN,  // a datagram is in the buffer
    NONE,   // none was waiting (EAGAIN, or a signal came)
    FAILED, // reading failed: error holds errno
};

// Takes one waiting datagram without blocking into buffer (capacity bytes; one
// more than LARGEST_DATAGRAM takes any whole). A longer datagram is cut to
// capacity.
DatagramRead readDatagram(int socketHandle, uint8_t* buffer, size_t capacity, DatagramArrival& arrival,
                          int& error);

// Takes one waiting datagram without blocking: its bytes, its sender and its
// arrival, and whether the arrival is the kernel's stamp. False when none was
// waiting or reading failed.
bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs,
                  bool& stampedByKernel);

} // namespace dstar

#endif
