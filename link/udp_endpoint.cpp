/*
 * Sends IPv4 datagrams through a single socket, whose handle is the state that open, write and
 * close share. open creates the socket and, when a local port was given, also checks the local
 * address, allows reuse and binds. lookup needs no socket: it turns a host into the address that
 * write takes.
 */
#include "link/udp_endpoint.h"

#include <wx/log.h>

namespace dstar {

UdpEndpoint::UdpEndpoint(const wxString& localAddress, uint16_t localPort)
    : localAddress(localAddress), localPort(localPort), socketHandle(NO_SOCKET)
{
    if (!library.started())
        wxLogError("Error from WSAStartup");
}

UdpEndpoint::~UdpEndpoint()
{
}

bool UdpEndpoint::open()
{
    // The handle is replaced here, so close must come before a second open.
    socketHandle = openUdpSocket();
    if (socketHandle < 0) {
        // Read before logging, whose own system calls could change the last error.
        const unsigned long error = static_cast<unsigned long>(lastSocketError());
        wxLogError("Cannot create the UDP socket, err: %lu", error);
        return false;
    }
    if (localPort == 0)
        return true;

    // The failures from here on leave the socket open, so close is due after a failed open too.
    uint32_t address = 0; // INADDR_ANY
    if (!localAddress.IsEmpty()) {
        address = dottedAddress(std::string(localAddress.mb_str(wxConvLibc)));
        if (address == ADDRESS_NONE) {
            wxLogError("The address is invalid - %s", localAddress);
            return false;
        }
    }
    // Reuse has to be allowed before the bind to have an effect on it.
    if (!allowAddressReuse(socketHandle)) {
        const unsigned long error = static_cast<unsigned long>(lastSocketError());
        wxLogError("Cannot set the UDP socket option (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    if (!bindIpv4(socketHandle, address, localPort)) {
        const unsigned long error = static_cast<unsigned long>(lastSocketError());
        wxLogError("Cannot bind the UDP address (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    return true;
}

uint32_t UdpEndpoint::lookup(const wxString& host)
{
    const std::string name(host.mb_str(wxConvLibc));
    const uint32_t address = dottedAddress(name);
    if (address != ADDRESS_NONE && address != 0)
        return address;
    const uint32_t resolved = resolveHost(name);
    if (resolved == ADDRESS_NONE)
        wxLogError("Cannot find address for host %s", host);
    return resolved;
}

bool UdpEndpoint::write(const uint8_t* buffer, unsigned length, uint32_t address, unsigned port)
{
    // The cast keeps the low 16 bits: port 75536 is sent to as 10000.
    const long sent = sendDatagram(socketHandle, buffer, length, address, static_cast<uint16_t>(port));
    if (sent < 0) {
        const unsigned long error = static_cast<unsigned long>(lastSocketError());
        // The port named is the local one, 0 for an unbound socket, not the destination.
        wxLogError("Error returned from sendto (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    return static_cast<size_t>(sent) == length;
}

void UdpEndpoint::close()
{
    if (socketHandle >= 0)
        closeSocket(socketHandle);
    // Forgetting the handle keeps a further close from closing a number that the system may have
    // given out again.
    socketHandle = NO_SOCKET;
}

} // namespace dstar
