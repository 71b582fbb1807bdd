/*
 * Pins the STUN codec to exact bytes and checks which address a binding response yields. The codec
 * tests encode messages, compare sizes and header bytes, decode them again, and then damage a good
 * message one field at a time. The response tests build datagrams with the same encoder and hand
 * them to parse_stun_binding_response with the sample id, so they rest on the codec being right.
 */
#include "ondrel/network/stun_message.hpp"

#include <gtest/gtest.h>

namespace ondrel::network {
namespace {

// Transaction id of the sample messages of RFC 5769.
constexpr StunTransactionId kSampleId = {0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34,
                                         0xd6, 0x86, 0xfa, 0x87, 0xdf, 0xae};

std::vector<std::uint8_t> response(StunClass cls, const StunTransactionId& id,
                                   std::vector<StunAttribute> attributes,
                                   std::uint16_t method = kStunBindingMethod) {
    return encode_stun_message({method, cls, id, std::move(attributes)}).value();
}

TEST(StunCodecTest, BindingRequestIsTwentyBytesWithFreshIds) {
    const auto a = build_stun_binding_request();
    const auto b = build_stun_binding_request();
    EXPECT_NE(a.transaction_id, b.transaction_id);
    const auto bytes = encode_stun_message(a).value();
    ASSERT_EQ(bytes.size(), 20U);
    // Type 0x0001, length 0 and the magic cookie 0x2112A442; the transaction id fills the
    // remaining 12 bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42}));
    EXPECT_TRUE(std::equal(a.transaction_id.begin(), a.transaction_id.end(), bytes.begin() + 8));
    EXPECT_EQ(decode_stun_message(bytes).value(), a);
}

TEST(StunCodecTest, TypesRoundTripAndPaddingIsSkipped) {
    // The class bits sit between the method bits in the type field. 0x0ABC has bits set in all
    // three parts of the method, so a wrong split changes the decoded value.
    const StunMessage message{
        0x0ABC, StunClass::error_response, kSampleId, {{0x8022, {'a', 'b', 'c'}}, {0x0001, {}}}};
    const auto bytes = encode_stun_message(message).value();
    // The 20-byte header, then 4 + 3 bytes padded to 8, then an empty attribute of 4, which makes
    // 32.
    EXPECT_EQ(bytes.size(), 20U + 8 + 4);
    EXPECT_EQ(decode_stun_message(bytes).value(), message);
    // Method 1 gives type 0x0101 with the success class and 0x0111 with the error class.
    EXPECT_EQ(response(StunClass::success_response, kSampleId, {})[0], 0x01);
    EXPECT_EQ(response(StunClass::success_response, kSampleId, {})[1], 0x01);
    EXPECT_EQ(response(StunClass::error_response, kSampleId, {})[1], 0x11);
}

TEST(StunCodecTest, MalformedMessagesAreRefused) {
    // 28 bytes: the header and one attribute of 4 + 4, so the length field holds 8.
    auto good = response(StunClass::success_response, kSampleId, {{0x0001, {1, 2, 3, 4}}});
    std::vector<std::vector<std::uint8_t>> bad = {
        {}, std::vector<std::uint8_t>(good.begin(), good.begin() + 19)};
    auto wrong_cookie = good;
    wrong_cookie[4] = 0;
    auto high_bits = good;
    // The top two bits of a STUN message are zero.
    high_bits[0] |= 0x80;
    auto long_length = good;
    // The header now announces 12 bytes where 8 follow.
    long_length[3] = 12;
    auto attr_overrun = good;
    // Low byte of the attribute's length, at 20 + 3: it claims 9 bytes where 4 are left.
    attr_overrun[23] = 9;
    bad.insert(bad.end(), {wrong_cookie, high_bits, long_length, attr_overrun});
    for (const auto& bytes : bad) EXPECT_FALSE(decode_stun_message(bytes)) << bytes.size();
}

TEST(StunResponseTest, MappedAddressSelection) {
    const StunAddress v4{std::array<std::uint8_t, 4>{192, 0, 2, 1}, 32853};
    // Differs from v4, so the result shows which of the two attributes was used.
    const StunAddress other{std::array<std::uint8_t, 4>{198, 51, 100, 7}, 4000};
    const StunAddress v6{
        std::array<std::uint8_t, 16>{0x20, 0x01, 0x0d, 0xb8, 0x12, 0x34, 0x56, 0x78, 0x00, 0x11,
                                     0x22, 0x33, 0x44, 0x55, 0x66, 0x77},
        32853};
    // XOR-MAPPED-ADDRESS values as RFC 5769 prints them.
    const std::vector<std::uint8_t> xor_v4 = {0x00, 0x01, 0xa1, 0x47, 0xe1, 0x12, 0xa6, 0x43};
    const std::vector<std::uint8_t> xor_v6 = {0x00, 0x02, 0xa1, 0x47, 0x01, 0x13, 0xa9,
                                              0xfa, 0xa5, 0xd3, 0xf1, 0x79, 0xbc, 0x25,
                                              0xf4, 0xb5, 0xbe, 0xd2, 0xb9, 0xd9};
    EXPECT_EQ(encode_xor_mapped_address(v4, kSampleId), xor_v4);
    EXPECT_EQ(encode_xor_mapped_address(v6, kSampleId), xor_v6);
    StunTransactionId other_id = kSampleId;
    // An IPv4 value is XORed with the cookie alone, so it would still decode under this id; only
    // comparing the ids can refuse the message.
    other_id[11] ^= 1;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        std::optional<StunAddress> expected;
    };
    const auto ok = [&](std::vector<StunAttribute> attrs) {
        return response(StunClass::success_response, kSampleId, std::move(attrs));
    };
    const Case cases[] = {
        {"xor ipv4", ok({{kStunAttrXorMappedAddress, xor_v4}}), v4},
        {"xor ipv6", ok({{kStunAttrXorMappedAddress, xor_v6}}), v6},
        {"mapped only", ok({{kStunAttrMappedAddress, encode_mapped_address(other)}}), other},
        {"both: xor wins",
         ok({{kStunAttrMappedAddress, encode_mapped_address(other)},
             {kStunAttrXorMappedAddress, xor_v4}}),
         v4},
        {"malformed xor falls back",
         ok({{kStunAttrXorMappedAddress, {0, 1, 2}},
             {kStunAttrMappedAddress, encode_mapped_address(other)}}),
         other},
        {"unknown family", ok({{kStunAttrMappedAddress, {0, 3, 0, 1, 1, 2, 3, 4}}}), std::nullopt},
        {"no address", ok({{0x8022, {'x'}}}), std::nullopt},
        {"error class",
         response(StunClass::error_response, kSampleId, {{kStunAttrXorMappedAddress, xor_v4}}),
         std::nullopt},
        {"other method",
         response(StunClass::success_response, kSampleId, {{kStunAttrXorMappedAddress, xor_v4}},
                  0x003),
         std::nullopt},
        {"other transaction",
         response(StunClass::success_response, other_id, {{kStunAttrXorMappedAddress, xor_v4}}),
         std::nullopt},
        {"garbage", {1, 2, 3}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_stun_binding_response(c.datagram, kSampleId), c.expected) << c.name;
}

}  // namespace
}  // namespace ondrel::network
