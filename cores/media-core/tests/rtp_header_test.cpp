/*
 * Checks the RTP header parser and the payload peek against packets built by hand. Both tests are
 * tables whose rows start from one fixed header, change its first byte to announce CSRCs, an
 * extension or padding, and append the bytes that announcement needs. The first table expects
 * field values and payload bounds, the second an exact error text. Each row also goes through
 * peek_rtp_payload, which has to agree with the full parser on the size or on the refusal.
 */
#include <gtest/gtest.h>

#include <ondrel/media/rtp_header.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

using testing::Bytes;

// The first byte holds the version in its top two bits, then padding (0x20), extension (0x10) and
// the CSRC count in the low four. 0xE0 is the marker bit plus payload type 0x60, and the last four
// bytes, 0x0001E240, are SSRC 123456.
Bytes header(std::uint8_t first_byte) {
    return {first_byte, 0xE0, 0x12, 0x34, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x01, 0xE2, 0x40};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RtpHeader, ReadsFieldsAndPayloadBounds) {
    struct Case {
        const char* name;
        Bytes packet;
        std::size_t offset;
        std::size_t size;
    };
    // Two CSRCs give offset 12 + 2 * 4 = 20; a one-word extension gives 12 + 4 + 4 = 20. The last
    // padding byte counts itself, so five bytes ending in 2 leave a payload of 3.
    const Case cases[] = {
        {"plain", concat(header(0x80), {1, 2, 3}), 12, 3},
        {"header only", header(0x80), 12, 0},
        {"two CSRCs", concat(header(0x82), {0, 0, 0, 1, 0, 0, 0, 2, 9}), 20, 1},
        {"extension of one word", concat(header(0x90), {0xBE, 0xDE, 0, 1, 1, 2, 3, 4, 9, 9}), 20,
         2},
        {"padding of two", concat(header(0xA0), {7, 7, 7, 0, 2}), 12, 3},
        {"padding takes everything", concat(header(0xA0), {0, 0, 3}), 12, 0},
    };
    for (const auto& c : cases) {
        auto parsed = parse_rtp_header(c.packet);
        ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
        EXPECT_TRUE(parsed->marker) << c.name;
        EXPECT_EQ(parsed->payload_type, 0x60) << c.name;
        EXPECT_EQ(parsed->sequence, 0x1234) << c.name;
        EXPECT_EQ(parsed->rtp_timestamp, 0xAABBCCDDu) << c.name;
        EXPECT_EQ(parsed->ssrc, 123456u) << c.name;
        EXPECT_EQ(parsed->payload_offset, c.offset) << c.name;
        EXPECT_EQ(parsed->payload_size, c.size) << c.name;
        auto payload = peek_rtp_payload(c.packet);
        ASSERT_TRUE(payload) << c.name;
        EXPECT_EQ(payload->size(), c.size) << c.name;
        // Equal addresses prove that the peek returns a view into the packet, not a copy.
        EXPECT_EQ(payload->data(), c.packet.data() + c.offset) << c.name;
    }
}

TEST(RtpHeader, RefusesMalformedHeaders) {
    struct Case {
        const char* name;
        Bytes packet;
        const char* error;
    };
    const Case cases[] = {
        {"11 bytes",
         [] {
             auto b = header(0x80);
             b.pop_back();
             return b;
         }(),
         "packet of 11 bytes is shorter than the 12-byte header"},
        {"version 1", header(0x40), "unsupported RTP version 1"},
        {"version 0", header(0x00), "unsupported RTP version 0"},
        {"CSRC past end", concat(header(0x82), {0, 0, 0, 1}),
         "CSRC list of 2 entries runs past the end of the packet"},
        {"extension header cut", concat(header(0x90), {0xBE, 0xDE}),
         "header extension runs past the end of the packet"},
        {"extension body past end", concat(header(0x90), {0xBE, 0xDE, 0, 2, 1, 2, 3, 4}),
         "header extension of 2 words runs past the end of the packet"},
        {"padding count 0", concat(header(0xA0), {1, 0}),
         "padding count 0 is invalid for 2 bytes after the header"},
        {"padding too large", concat(header(0xA0), {1, 3}),
         "padding count 3 is invalid for 2 bytes after the header"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_rtp_header(c.packet);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error(), c.error) << c.name;
        EXPECT_FALSE(peek_rtp_payload(c.packet)) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::media
