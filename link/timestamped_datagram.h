#ifndef LINK_TIMESTAMPED_DATAGRAM_H
#define LINK_TIMESTAMPED_DATAGRAM_H

#include <cstdint>
#include <vector>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

// Reading datagrams with the kernel's time of arrival, for the programs and
// tests that stand in for the gateway. The socket must have arrival times on
// (enableArrivalTimes); it stays the caller's. Windows stamps no datagram:
// there a datagram's time is that of reading it.

// Asks the kernel to stamp each datagram that arrives on the socket: in
// nanoseconds (SO_TIMESTAMPNS) or, where that is refused (as qemu-user refuses
// it), in microseconds (SO_TIMESTAMP). False when the kernel refused both.
bool enableArrivalTimes(int socketHandle);

// Takes one waiting datagram without blocking: its bytes, its sender and its
// arrival (CLOCK_REALTIME nanoseconds). stampedByKernel says whether the
// arrival is the kernel's stamp; when the datagram carries none it is the time
// of reading (0 if the clock cannot be read). False when none was waiting.
bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs,
                  bool& stampedByKernel);

#endif
