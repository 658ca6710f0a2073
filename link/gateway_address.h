#ifndef LINK_GATEWAY_ADDRESS_H
#define LINK_GATEWAY_ADDRESS_H

namespace dstar {

// Where every stream goes, and where a stand-in gateway listens by default: the
// gateway on this host.
constexpr char GATEWAY_HOST[] = "127.0.0.1";
constexpr unsigned GATEWAY_PORT = 40000;

} // namespace dstar

#endif
