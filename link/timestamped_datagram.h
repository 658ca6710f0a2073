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
// tests that stand in for the gateway. The socket must have SO_TIMESTAMPNS on
// (enableArrivalTimes); it stays the caller's. Windows gives no arrival time:
// there a datagram's time is that of reading it.

// Asks the kernel to stamp each datagram that arrives on the socket.
void enableArrivalTimes(int socketHandle);

// Takes one waiting datagram without blocking: its bytes, its sender and its
// arrival (CLOCK_REALTIME nanoseconds; the time of reading when the kernel gave
// none). False when none was waiting.
bool takeDatagram(int socketHandle, std::vector<uint8_t>& bytes, sockaddr_in& sender, int64_t& receivedNs);

#endif
