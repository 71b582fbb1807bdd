/*
 * Turns address text into an IPv4 or IPv6 value and tells whether such a value is globally
 * routable. Both families keep their octets in network order, as inet_pton writes them. An address
 * counts as public unless one of the excluded ranges matches, so those range checks alone decide
 * the answer.
 */
#include <ondrel/network/public_ip.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <ondrel/bytes/byte_reader.hpp>
#include <string>

namespace ondrel::network {
namespace {

// True when the first `bits` bits of `value` equal those of `prefix`.
bool in_prefix(std::uint32_t value, std::uint32_t prefix, int bits) {
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (value & mask) == (prefix & mask);
}

bool is_public_v4(const Ipv4Address& address) {
    const auto& o = address.octets;
    const std::uint32_t value = bytes::load_be32(o.data());
    struct Range {
        std::uint32_t prefix;
        int bits;
    };
    static constexpr Range kNonPublic[] = {
        {0x0A000000, 8},  {0x7F000000, 8}, {0xAC100000, 12}, {0xC0A80000, 16}, {0xA9FE0000, 16},
        {0x64400000, 10}, {0xE0000000, 4}, {0x00000000, 32}, {0xFFFFFFFF, 32},
    };
    return std::none_of(std::begin(kNonPublic), std::end(kNonPublic),
                        [&](const Range& r) { return in_prefix(value, r.prefix, r.bits); });
}

bool is_public_v6(const Ipv6Address& address) {
    const auto& o = address.octets;
    const bool zero_head =
        std::all_of(o.begin(), o.end() - 1, [](std::uint8_t b) { return b == 0; });
    if (zero_head && (o[15] == 0 || o[15] == 1)) return false;  // :: and ::1
    if (o[0] == 0xFF) return false;                             // ff00::/8
    if ((o[0] & 0xFE) == 0xFC) return false;                    // fc00::/7
    if (o[0] == 0xFE && (o[1] & 0xC0) == 0x80) return false;    // fe80::/10
    return true;
}

}  // namespace

std::optional<IpAddress> parse_ip_address(std::string_view text) {
    const std::string z(text);  // inet_pton wants a terminated string
    // inet_pton stops at the first NUL, so without this check text with a valid address before an
    // embedded NUL would be accepted.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Ipv4Address v4;
    if (inet_pton(AF_INET, z.c_str(), v4.octets.data()) == 1) return v4;
    Ipv6Address v6;
    if (inet_pton(AF_INET6, z.c_str(), v6.octets.data()) == 1) return v6;
    return std::nullopt;
}

bool is_public_ip(const IpAddress& address) {
    if (const auto* v4 = std::get_if<Ipv4Address>(&address)) return is_public_v4(*v4);
    return is_public_v6(std::get<Ipv6Address>(address));
}

}  // namespace ondrel::network
