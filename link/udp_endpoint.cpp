#include "link/udp_endpoint.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/log.h>

namespace {

sockaddr_in ipv4Address(uint32_t address, unsigned port)
{
    sockaddr_in socketAddress;
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

unsigned long lastError()
{
    return static_cast<unsigned long>(errno);
}

} // namespace

UdpEndpoint::UdpEndpoint(const wxString& localAddress, uint16_t localPort)
    : localAddress(localAddress), localPort(localPort), socketHandle(-1)
{
}

bool UdpEndpoint::open()
{
    socketHandle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socketHandle < 0) {
        const unsigned long error = lastError();
        wxLogError("Cannot create the UDP socket, err: %lu", error);
        return false;
    }
    if (localPort == 0)
        return true;

    sockaddr_in local = ipv4Address(htonl(INADDR_ANY), localPort);
    if (!localAddress.IsEmpty()) {
        const uint32_t address = ::inet_addr(localAddress.mb_str(wxConvLibc));
        if (address == ADDRESS_NONE) {
            wxLogError("The address is invalid - %s", localAddress);
            return false;
        }
        local.sin_addr.s_addr = address;
    }

    const int reuse = 1;
    if (::setsockopt(socketHandle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) < 0) {
        const unsigned long error = lastError();
        wxLogError("Cannot set the UDP socket option (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    if (::bind(socketHandle, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        const unsigned long error = lastError();
        wxLogError("Cannot bind the UDP address (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    return true;
}

uint32_t UdpEndpoint::lookup(const wxString& host)
{
    const uint32_t address = ::inet_addr(host.mb_str(wxConvLibc));
    if (address != ADDRESS_NONE && address != 0)
        return address;

    const hostent* entry = ::gethostbyname(host.mb_str(wxConvLibc));
    if (entry != nullptr && entry->h_addr_list[0] != nullptr) {
        uint32_t resolved;
        std::memcpy(&resolved, entry->h_addr_list[0], sizeof resolved);
        return resolved;
    }
    wxLogError("Cannot find address for host %s", host);
    return ADDRESS_NONE;
}

bool UdpEndpoint::write(const uint8_t* buffer, unsigned length, uint32_t address, unsigned port)
{
    const sockaddr_in destination = ipv4Address(address, port);
    const ssize_t sent = ::sendto(socketHandle, buffer, length, 0,
                                  reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    if (sent < 0) {
        const unsigned long error = lastError();
        wxLogError("Error returned from sendto (port: %u), err: %lu", unsigned(localPort), error);
        return false;
    }
    return static_cast<size_t>(sent) == length;
}

void UdpEndpoint::close()
{
    if (socketHandle >= 0)
        ::close(socketHandle);
    socketHandle = -1;
}
