#ifndef LINK_UDP_ENDPOINT_H
#define LINK_UDP_ENDPOINT_H

#include <cstdint>

#include <wx/string.h>

namespace dstar {

// Where every stream goes: the gateway on this host.
constexpr char GATEWAY_HOST[] = "127.0.0.1";
constexpr unsigned GATEWAY_PORT = 40000;
// The all-ones IPv4 address: no address.
constexpr uint32_t ADDRESS_NONE = 0xFFFFFFFF;

// The program's one IPv4 UDP socket towards the gateway; it only sends. The owner
// calls open once, then write for each datagram, then close: the destructor does
// not close the socket. Every failure is logged once with wxLogError, with the
// platform's error number, and returned as false (by lookup as ADDRESS_NONE).
// Addresses are IPv4 in network byte order; of a port only the low 16 bits count.
// On Windows each endpoint starts Winsock 2.2 ("Error from WSAStartup" when it
// cannot) and cleans it up, and the error numbers are GetLastError's.
class UdpEndpoint {
public:
    // With localPort 0 (what the programs use) open leaves the socket unbound and the
    // system picks the local port at the first send; otherwise open binds it to
    // localAddress (dotted text; empty for any) and localPort.
    explicit UdpEndpoint(const wxString& localAddress, uint16_t localPort = 0);
    // Does not close the socket; on Windows, ends this endpoint's start of Winsock.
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
    wxString localAddress;
    uint16_t localPort;
    int socketHandle;
};

#ifdef LINK_TEST_SEAMS
// The Winsock version that endpoints constructed from now on ask for; a version
// the library does not offer (0) makes their start-up fail.
void requestWinsockVersionForTests(uint16_t version);
#endif

} // namespace dstar

#endif
