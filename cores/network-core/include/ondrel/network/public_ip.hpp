#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace ondrel::network {

struct Ipv4Address {
    std::array<std::uint8_t, 4> octets{};
    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

struct Ipv6Address {
    std::array<std::uint8_t, 16> octets{};
    friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

using IpAddress = std::variant<Ipv4Address, Ipv6Address>;

// Dotted IPv4 or textual IPv6 (no zone, no brackets); none when neither.
[[nodiscard]] std::optional<IpAddress> parse_ip_address(std::string_view text);

// True for a globally routable address: everything outside the private,
// loopback, link-local, shared (CGNAT), multicast and unspecified ranges.
bool is_public_ip(const IpAddress& address);

}  // namespace ondrel::network
