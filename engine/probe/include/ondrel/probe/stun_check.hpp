#pragma once

#include <chrono>
#include <functional>

#include <asio/ip/address.hpp>
#include <ondrel/network/stun_client.hpp>

namespace ondrel::probe {

// Whether a server address is globally routable.
[[nodiscard]] bool is_public_server(const asio::ip::address& address);

// How the UDP set-up asks whether its port is seen from the internet under
// another address. Only a public server makes the question worth asking.
struct StunCheck {
    network::StunQueryOptions query = network::StunQueryOptions::defaults();
    std::chrono::milliseconds limit{450};  // for the whole query
    std::function<bool(const asio::ip::address&)> is_public = is_public_server;
};

}  // namespace ondrel::probe
