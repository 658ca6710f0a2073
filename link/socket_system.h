#ifndef LINK_SOCKET_SYSTEM_H
#define LINK_SOCKET_SYSTEM_H

// For the socket layer's own files alone: the system's socket headers (Winsock's
// on Windows, the BSD ones elsewhere), whose calls the layer's shared file makes
// alike on both.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>

namespace dstar {

// An IPv4 socket address; address in network byte order, port in host byte order.
sockaddr_in ipv4SocketAddress(uint32_t address, uint16_t port);

} // namespace dstar

#endif
