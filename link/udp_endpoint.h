#ifndef LINK_UDP_ENDPOINT_H
#define LINK_UDP_ENDPOINT_H

#include <cstdint>

#include <wx/string.h>

#include "link/gateway_address.h"
#include "link/socket_platform.h"

namespace dstar {

// The program's one IPv4 UDP socket towards the gateway; it only sends: open once,
// then write for each datagram, then close. Every failure is logged once with
// wxLogError, with the platform's error number, and returned as false (by lookup
// as ADDRESS_NONE). Addresses are IPv4 in network byte order; of a port only the
// low 16 bits count.
class UdpEndpoint {
public:
    // With localPort 0 (what the programs use) open leaves the socket unbound and the
    // system picks the local port at the first send; otherwise open binds it to
    // localAddress (dotted text; empty for any) and localPort. Starts the socket
    // library (SocketLibrary; "Error from WSAStartup" when it cannot).
    explicit UdpEndpoint(const wxString& localAddress, uint16_t localPort = 0);
    // Does not close the socket: the owner does; ends this endpoint's start of the
    // socket library.
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    bool open();
    // A dotted address as it stands (but 0.0.0.0 and 255.255.255.255, which go to the
    // resolver like any name), else the first address the resolver gives.
    static uint32_t lookup(const wxString& host);
    // Sends one datagram; true when the system took every byte (nothing says whether
    // it arrived). A short send is false without a message.
    bool write(const uint8_t* buffer, unsigned length, uint32_t address, unsigned port);
    void close();

private:
    SocketLibrary library;
    wxString localAddress;
    uint16_t localPort;
    int socketHandle;
};

} // namespace dstar

#endif
