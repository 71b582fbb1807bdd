#pragma once

// The asynchronous STUN query; kept apart from stun_message.hpp because it
// pulls in Asio.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/ip/udp.hpp>

namespace ondrel::network {

// Built-in public STUN services, tried in this order.
std::span<const std::string_view> stun_servers();
// Literal IPv4 address of one of them, for when no name resolves.
std::string_view stun_fallback_address();

struct StunQueryOptions {
    std::vector<std::string> servers;             // "host:port" texts
    std::string fallback_address;                 // "a.b.c.d:port"
    std::chrono::milliseconds step_timeout{300};  // per resolution and per exchange

    // The built-in servers and fallback.
    static StunQueryOptions defaults();
};

// The mapped (server-reflexive) address of `socket` as the first server that
// answers properly reports it, or none. Borrows the socket for its duration:
// nothing else may receive on it meanwhile.
asio::awaitable<std::optional<asio::ip::udp::endpoint>> query_stun_mapped_address(
    asio::ip::udp::socket& socket, StunQueryOptions options = StunQueryOptions::defaults());

}  // namespace ondrel::network
