#pragma once

// STUN messages (RFC 5389): the codec and the Binding request/response pair.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::network {

inline constexpr std::uint32_t kStunMagicCookie = 0x2112A442;
inline constexpr std::uint16_t kStunBindingMethod = 0x001;
inline constexpr std::uint16_t kStunAttrMappedAddress = 0x0001;
inline constexpr std::uint16_t kStunAttrXorMappedAddress = 0x0020;

enum class StunClass : std::uint8_t {
    request = 0,
    indication = 1,
    success_response = 2,
    error_response = 3
};

using StunTransactionId = std::array<std::uint8_t, 12>;

struct StunAttribute {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> value;  // without padding
    friend bool operator==(const StunAttribute&, const StunAttribute&) = default;
};

struct StunMessage {
    std::uint16_t method = 0;  // 12 bits
    StunClass message_class = StunClass::request;
    StunTransactionId transaction_id{};
    std::vector<StunAttribute> attributes;
    friend bool operator==(const StunMessage&, const StunMessage&) = default;
};

// A transport address as STUN reports it.
struct StunAddress {
    std::variant<std::array<std::uint8_t, 4>, std::array<std::uint8_t, 16>> address;
    std::uint16_t port = 0;
    friend bool operator==(const StunAddress&, const StunAddress&) = default;
};

[[nodiscard]] tl::expected<std::vector<std::uint8_t>, std::string> encode_stun_message(
    const StunMessage& message);
[[nodiscard]] tl::expected<StunMessage, std::string> decode_stun_message(
    std::span<const std::uint8_t> bytes);

// Attribute values of (XOR-)MAPPED-ADDRESS; absent when malformed.
[[nodiscard]] std::optional<StunAddress> decode_mapped_address(std::span<const std::uint8_t> value);
[[nodiscard]] std::optional<StunAddress> decode_xor_mapped_address(
    std::span<const std::uint8_t> value, const StunTransactionId& transaction_id);
std::vector<std::uint8_t> encode_mapped_address(const StunAddress& address);
std::vector<std::uint8_t> encode_xor_mapped_address(const StunAddress& address,
                                                    const StunTransactionId& transaction_id);

// A Binding request with a fresh random transaction id and no attributes.
StunMessage build_stun_binding_request();

// The mapped address of a Binding success response to `expected_id`:
// XOR-MAPPED-ADDRESS, else MAPPED-ADDRESS; absent for anything else.
[[nodiscard]] std::optional<StunAddress> parse_stun_binding_response(
    std::span<const std::uint8_t> datagram, const StunTransactionId& expected_id);

}  // namespace ondrel::network
