#include "link/udp_endpoint.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <wx/log.h>

namespace dstar {

namespace {

#ifdef _WIN32
// Winsock 2.2. Each endpoint starts the library and cleans it up once; the
// library counts the start-ups of a process. A test build may ask for another
// version, to see the start-up fail.
constexpr WORD WINSOCK_VERSION_2_2 = 0x0202;
#ifdef LINK_TEST_SEAMS
WORD requestedWinsockVersion = WINSOCK_VERSION_2_2;
#else
constexpr WORD requestedWinsockVersion = WINSOCK_VERSION_2_2;
#endif

unsigned long lastError()
{
    return static_cast<unsigned long>(::GetLastError());
}

void closeSocket(int handle)
{
    ::closesocket(static_cast<SOCKET>(handle));
}

using SendLength = int;
#else
unsigned long lastError()
{
    return static_cast<unsigned long>(errno);
}

void closeSocket(int handle)
{
    ::close(handle);
}

using SendLength = size_t;
#endif

sockaddr_in ipv4Address(uint32_t address, unsigned port)
{
    sockaddr_in socketAddress;
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

} // namespace

#ifdef LINK_TEST_SEAMS
void requestWinsockVersionForTests(uint16_t version)
{
    requestedWinsockVersion = version;
}
#endif

UdpEndpoint::UdpEndpoint(const wxString& localAddress, uint16_t localPort)
    : localAddress(localAddress), localPort(localPort), socketHandle(-1)
{
#ifdef _WIN32
    WSADATA library; // the library's description is not kept
    if (::WSAStartup(requestedWinsockVersion, &library) != 0)
        wxLogError("Error from WSAStartup");
#endif
}

UdpEndpoint::~UdpEndpoint()
{
#ifdef _WIN32
    ::WSACleanup(); // once per endpoint, whatever the start-up gave
#endif
}

bool UdpEndpoint::open()
{
    // A Winsock SOCKET fits: its values are small, and INVALID_SOCKET becomes -1.
    socketHandle = static_cast<int>(::socket(AF_INET, SOCK_DGRAM, 0));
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
    if (::setsockopt(socketHandle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                     sizeof reuse) < 0) {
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
    const auto sent = ::sendto(socketHandle, reinterpret_cast<const char*>(buffer), SendLength(length), 0,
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
        closeSocket(socketHandle);
    socketHandle = -1;
}

} // namespace dstar
