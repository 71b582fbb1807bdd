/*
 * Tells whether a server address is public, handing its raw bytes to the check for its address
 * family.
 */
#include "ondrel/probe/stun_check.hpp"

#include <ondrel/network/public_ip.hpp>

namespace ondrel::probe {

bool is_public_server(const asio::ip::address& address) {
    if (address.is_v4()) {
        return network::is_public_ip(network::Ipv4Address{address.to_v4().to_bytes()});
    }
    return network::is_public_ip(network::Ipv6Address{address.to_v6().to_bytes()});
}

}  // namespace ondrel::probe
