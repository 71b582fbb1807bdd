/*
 * Converts STUN messages to and from bytes and builds on that for the Binding exchange. A message
 * is a 20-byte header followed by attributes, each with a 4-byte header and a value padded to a
 * multiple of four. Decoding checks the header and total length before it walks the attributes,
 * and parse_stun_binding_response then filters by method, class and transaction id before it reads
 * an address. The same XOR step serves both encoding and decoding of XOR-MAPPED-ADDRESS. Malformed
 * input gives an error or an empty optional, not an exception.
 */
#include "ondrel/network/stun_message.hpp"

#include <fmt/format.h>
#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/crypto/crypto.hpp>
#include <stdexcept>

namespace ondrel::network {
namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::uint8_t kFamilyIpv4 = 0x01;
constexpr std::uint8_t kFamilyIpv6 = 0x02;

std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
    // subspan does no bounds check, so callers must make sure beforehand that the bytes exist.
    return bytes::load_be16(b.subspan(at, 2).data());
}

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return bytes::load_be32(b.subspan(at, 4).data());
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The two class bits sit at bits 4 and 8 of the type, splitting the 12 method bits into groups of
// four, three and five. Binding (0x001) as a request gives 0x0001, and as a success response
// (class 2) gives 0x0101. decode_stun_message undoes this layout, so the two must change together.
std::uint16_t message_type(std::uint16_t method, StunClass cls) {
    const auto c = static_cast<std::uint16_t>(cls);
    return static_cast<std::uint16_t>((method & 0x000F) | ((method & 0x0070) << 1) |
                                      ((method & 0x0F80) << 2) | ((c & 0x1) << 4) |
                                      ((c & 0x2) << 7));
}

// The bytes an address is XORed with: the cookie, then the transaction id.
std::array<std::uint8_t, 16> xor_pad(const StunTransactionId& id) {
    std::array<std::uint8_t, 16> pad{};
    for (int i = 0; i < 4; ++i)
        pad[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(kStunMagicCookie >> (24 - 8 * i));
    std::copy(id.begin(), id.end(), pad.begin() + 4);
    return pad;
}

StunAddress xor_address(StunAddress address, const StunTransactionId& id) {
    const auto pad = xor_pad(id);
    // The port is XORed with the upper half of the cookie, 0x2112: port 0x1234 becomes 0x3326, and
    // a second pass restores it.
    address.port = static_cast<std::uint16_t>(address.port ^ (kStunMagicCookie >> 16));
    std::visit(
        [&pad](auto& bytes) {
            // An IPv4 address uses only the four cookie bytes of the pad; an IPv6 address uses all
            // sixteen, so it also depends on the transaction id.
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= pad[i];
        },
        address.address);
    return address;
}

}  // namespace

tl::expected<std::vector<std::uint8_t>, std::string> encode_stun_message(
    const StunMessage& message) {
    if (message.method > 0x0FFF)
        return tl::make_unexpected(std::string("STUN method out of range"));
    std::vector<std::uint8_t> body;
    for (const auto& attribute : message.attributes) {
        if (attribute.value.size() > 0xFFFF)
            return tl::make_unexpected(std::string("STUN attribute too long"));
        put_u16(body, attribute.type);
        put_u16(body, static_cast<std::uint16_t>(attribute.value.size()));
        body.insert(body.end(), attribute.value.begin(), attribute.value.end());
        // The length field written above keeps the unpadded size, while the body grows to the next
        // multiple of four. A 5-byte value takes 4 + 5 = 9 bytes and is padded to 12, so the next
        // attribute starts aligned.
        body.resize((body.size() + 3) / 4 * 4, 0);
    }
    // Each attribute may fit while their sum does not; the header's length field has only 16 bits
    // and excludes the 20 header bytes.
    if (body.size() > 0xFFFF) return tl::make_unexpected(std::string("STUN message too long"));
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + body.size());
    put_u16(out, message_type(message.method, message.message_class));
    put_u16(out, static_cast<std::uint16_t>(body.size()));
    put_u16(out, static_cast<std::uint16_t>(kStunMagicCookie >> 16));
    put_u16(out, static_cast<std::uint16_t>(kStunMagicCookie));
    out.insert(out.end(), message.transaction_id.begin(), message.transaction_id.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

tl::expected<StunMessage, std::string> decode_stun_message(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize)
        return tl::make_unexpected(std::string("STUN message shorter than its header"));
    const std::uint16_t type = read_u16(bytes, 0);
    // The top two bits of a STUN message are zero, which tells it apart from other protocols
    // sharing the port.
    if ((type & 0xC000) != 0) return tl::make_unexpected(std::string("not a STUN message"));
    if (read_u32(bytes, 4) != kStunMagicCookie)
        return tl::make_unexpected(std::string("STUN magic cookie missing"));
    const std::size_t length = read_u16(bytes, 2);
    // The datagram must hold exactly one message: trailing bytes are refused just like missing
    // ones.
    if (length % 4 != 0 || kHeaderSize + length != bytes.size()) {
        return tl::make_unexpected(
            fmt::format("STUN length {} does not match {} bytes", length, bytes.size()));
    }
    StunMessage message;
    // For type 0x0101 this gives method 1, and the class bits below give 2, a success response.
    message.method = static_cast<std::uint16_t>((type & 0x000F) | ((type & 0x00E0) >> 1) |
                                                ((type & 0x3E00) >> 2));
    message.message_class = static_cast<StunClass>(((type >> 4) & 0x1) | ((type >> 7) & 0x2));
    std::copy(bytes.begin() + 8, bytes.begin() + 20, message.transaction_id.begin());
    std::size_t at = kHeaderSize;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4)
            return tl::make_unexpected(std::string("truncated STUN attribute header"));
        const std::uint16_t attr_type = read_u16(bytes, at);
        const std::size_t attr_len = read_u16(bytes, at + 2);
        const std::size_t padded = (attr_len + 3) / 4 * 4;
        // At least four bytes remain at this point, so the subtraction cannot wrap around. The
        // padding must be present as well, even after the last attribute.
        if (bytes.size() - at - 4 < padded)
            return tl::make_unexpected(std::string("truncated STUN attribute"));
        const auto value = bytes.subspan(at + 4, attr_len);
        message.attributes.push_back({attr_type, {value.begin(), value.end()}});
        at += 4 + padded;
    }
    return message;
}

std::optional<StunAddress> decode_mapped_address(std::span<const std::uint8_t> value) {
    if (value.size() < 4) return std::nullopt;
    StunAddress address;
    address.port = read_u16(value, 2);
    // The first byte is ignored. After it come the family, a two-byte port and the address, so the
    // whole value must be exactly 4 + 4 = 8 bytes for IPv4 and 4 + 16 = 20 for IPv6.
    if (value[1] == kFamilyIpv4 && value.size() == 8) {
        std::array<std::uint8_t, 4> ip{};
        std::copy(value.begin() + 4, value.end(), ip.begin());
        address.address = ip;
        return address;
    }
    if (value[1] == kFamilyIpv6 && value.size() == 20) {
        std::array<std::uint8_t, 16> ip{};
        std::copy(value.begin() + 4, value.end(), ip.begin());
        address.address = ip;
        return address;
    }
    return std::nullopt;
}

std::optional<StunAddress> decode_xor_mapped_address(std::span<const std::uint8_t> value,
                                                     const StunTransactionId& transaction_id) {
    auto address = decode_mapped_address(value);
    if (!address) return std::nullopt;
    return xor_address(*address, transaction_id);
}

std::vector<std::uint8_t> encode_mapped_address(const StunAddress& address) {
    // The family follows from the variant's index, so this relies on the 4-byte array staying the
    // first alternative in StunAddress.
    std::vector<std::uint8_t> out = {0, address.address.index() == 0 ? kFamilyIpv4 : kFamilyIpv6};
    put_u16(out, address.port);
    std::visit([&out](const auto& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); },
               address.address);
    return out;
}

std::vector<std::uint8_t> encode_xor_mapped_address(const StunAddress& address,
                                                    const StunTransactionId& transaction_id) {
    return encode_mapped_address(xor_address(address, transaction_id));
}

StunMessage build_stun_binding_request() {
    StunMessage message;
    message.method = kStunBindingMethod;
    message.message_class = StunClass::request;
    // Without random bytes the id would stay all zero and replies could not be matched to their
    // request, so this throws instead of returning a message.
    if (!crypto::fill_random(message.transaction_id)) {
        throw std::runtime_error("no random bytes for a STUN transaction id");
    }
    return message;
}

std::optional<StunAddress> parse_stun_binding_response(std::span<const std::uint8_t> datagram,
                                                       const StunTransactionId& expected_id) {
    const auto message = decode_stun_message(datagram);
    if (!message || message->method != kStunBindingMethod ||
        message->message_class != StunClass::success_response ||
        message->transaction_id != expected_id) {
        return std::nullopt;
    }
    std::optional<StunAddress> mapped;
    for (const auto& attribute : message->attributes) {
        if (attribute.type == kStunAttrXorMappedAddress) {
            // The first XOR-MAPPED-ADDRESS that decodes wins at once, even if a plain address came
            // earlier. A malformed one is skipped and the search goes on.
            if (auto address = decode_xor_mapped_address(attribute.value, expected_id))
                return address;
        } else if (attribute.type == kStunAttrMappedAddress && !mapped) {
            // Kept only as a fallback until the loop ends, since an XORed address may still
            // follow. If this value is malformed, `mapped` stays empty and a later MAPPED-ADDRESS
            // can fill it.
            mapped = decode_mapped_address(attribute.value);
        }
    }
    return mapped;
}

}  // namespace ondrel::network
