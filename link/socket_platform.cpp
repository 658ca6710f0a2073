// What the socket layer does with the same calls on POSIX and on Winsock; the
// rest is in socket_platform_posix.cpp and socket_platform_windows.cpp.
#include "link/socket_platform.h"

#include <cstring>

#include "link/socket_system.h"

namespace dstar {

// The port is converted here but the address is not, as it already comes in network byte order:
// port 40000 (0x9C40) is stored as bytes 9C 40.
sockaddr_in ipv4SocketAddress(uint32_t address, uint16_t port)
{
    sockaddr_in socketAddress;
    // Clears the padding field too, which is not set below.
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

uint32_t dottedAddress(const std::string& text)
{
    return ::inet_addr(text.c_str());
}

bool parseIpv4(const std::string& text, uint32_t& address)
{
    in_addr parsed;
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    // Written only after a successful parse, so a refused text leaves the caller's address
    // unchanged.
    address = parsed.s_addr;
    return true;
}

uint32_t resolveHost(const std::string& name)
{
    const hostent* entry = ::gethostbyname(name.c_str());
    if (entry == nullptr || entry->h_addr_list[0] == nullptr)
        return ADDRESS_NONE;
    uint32_t resolved;
    // The entry belongs to the library and a later lookup may overwrite it, so the address is
    // copied out; memcpy also avoids reading a char pointer as an integer.
    std::memcpy(&resolved, entry->h_addr_list[0], sizeof resolved);
    return resolved;
}

bool bindIpv4(int handle, uint32_t address, uint16_t port)
{
    const sockaddr_in local = ipv4SocketAddress(address, port);
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

uint16_t boundPort(int handle)
{
    sockaddr_in address;
    // getsockname reads this as the room available, so it must be set before the call.
    socklen_t length = sizeof address;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace dstar
