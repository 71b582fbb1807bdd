/*
 * Checks the framing rules on plain byte buffers, without sockets. Decoding reports the kind and
 * total length of the item at the front of a buffer, and the take step uses that to cut out
 * complete items, keeping a decoded but unfinished frame in `pending` between calls. The tests pin
 * both sides of the size limits, the strict and lenient readings of Content-Length, and the
 * channel and port parsing of Transport values. Most are tables whose loops print the failing row.
 */
#include "ondrel/rtsp/frames.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::rtsp {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds a header block of exactly `size` bytes: 24 for the start, 4 for the blank line and the
// rest padding, so 65536 gives 65508 pad letters. A size below 28 would wrap the unsigned
// subtraction.
std::string header_block_of_size(std::size_t size) {
    const std::string start = "RTSP/1.0 200 OK\r\nX-Pad: ";
    return start + std::string(size - start.size() - 4, 'p') + "\r\n\r\n";
}

TEST(DecodeFrameTest, Results) {
    struct Case {
        const char* name;
        std::string buffer;
        std::uint64_t limit;
        RtspFrame expected;
    };
    // The explicit count of 4 is needed because the prefix contains a zero byte. Length 0x0010 is
    // 16, so the frame has 20 bytes with its prefix.
    const std::string interleaved = std::string("$\x01\x00\x10", 4) + std::string(16, 'x');
    // Expected lengths cover the complete item, even when the buffer holds less. In "body counted"
    // the header block has 38 bytes and the body 5, so 43 is reported although only 40 are
    // present. An interleaved frame is known from its 4-byte prefix alone, and its largest size,
    // 65535 + 4, passes even with a limit of 0. Of the two kinds of blank line, the one that ends
    // first closes the header block.
    const Case cases[] = {
        {"empty", "", kDefaultMaxBodyBytes, RtspFrameIncomplete{}},
        {"interleaved", interleaved, kDefaultMaxBodyBytes, RtspFrameInterleaved{1, 20}},
        {"interleaved prefix only", interleaved.substr(0, 4), kDefaultMaxBodyBytes,
         RtspFrameInterleaved{1, 20}},
        {"interleaved short prefix", interleaved.substr(0, 3), kDefaultMaxBodyBytes,
         RtspFrameIncomplete{}},
        {"interleaved max length ignores limits", std::string("$\xff\xff\xff", 4), 0,
         RtspFrameInterleaved{255, 65539}},
        {"lf lf, no body", "RTSP/1.0 200 OK\nCSeq: 1\n\n", kDefaultMaxBodyBytes,
         RtspFrameMessage{25}},
        {"body counted", "RTSP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nab", kDefaultMaxBodyBytes,
         RtspFrameMessage{43}},
        {"crlf crlf ending first", "A\r\n\r\nB\n\n", kDefaultMaxBodyBytes, RtspFrameMessage{5}},
        // A LF-only message ahead of a CR LF one is not merged with it.
        {"lf lf ending first", "A\n\nRTSP/1.0 200 OK\r\n\r\n", kDefaultMaxBodyBytes,
         RtspFrameMessage{3}},
        {"no terminator yet", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n", kDefaultMaxBodyBytes,
         RtspFrameIncomplete{}},
        {"body at the limit", "R\r\nContent-Length: 16777216\r\n\r\n", kDefaultMaxBodyBytes,
         RtspFrameMessage{16777216 + 31}},
        {"header block of exactly 64KiB", header_block_of_size(65536), kDefaultMaxBodyBytes,
         RtspFrameMessage{65536}},
        {"65535 bytes without terminator", std::string(65535, 'a'), kDefaultMaxBodyBytes,
         RtspFrameIncomplete{}},
    };
    for (const auto& c : cases) {
        const auto frame = decode_rtsp_frame(bytes_of(c.buffer), c.limit);
        // The text after << is evaluated only on failure, so error() is not called on a good
        // frame.
        ASSERT_TRUE(frame) << c.name << ": " << frame.error();
        EXPECT_EQ(*frame, c.expected) << c.name;
    }
}

TEST(DecodeFrameTest, Errors) {
    // The first two rows lie just past the limits accepted above: a block of 65537 bytes, and
    // 65536 bytes with no end in sight. The strict rule refuses signs, inner spaces and an empty
    // value, and tells a number too large for 64 bits from one that is merely over the limit. Two
    // differing lengths conflict even when the header names differ in case.
    const std::pair<std::string, const char*> cases[] = {
        {header_block_of_size(65537), "RTSP header exceeded 64KiB"},
        {std::string(65536, 'a'), "RTSP header exceeded 64KiB"},
        {"R\r\nContent-Length: 16777217\r\n\r\n",
         "RTSP body length 16777217 exceeds configured limit 16777216"},
        {"R\r\nContent-Length: +5\r\n\r\n", "invalid RTSP Content-Length"},
        {"R\r\nContent-Length: -5\r\n\r\n", "invalid RTSP Content-Length"},
        {"R\r\nContent-Length: 1 2\r\n\r\n", "invalid RTSP Content-Length"},
        {"R\r\nContent-Length:\r\n\r\n", "invalid RTSP Content-Length"},
        {"R\r\nContent-Length: 99999999999999999999\r\n\r\n", "RTSP Content-Length overflow"},
        {"R\r\nContent-Length: 10\r\ncontent-length: 11\r\n\r\n",
         "conflicting RTSP Content-Length headers"},
    };
    for (const auto& [buffer, error] : cases) {
        const auto frame = decode_rtsp_frame(bytes_of(buffer), kDefaultMaxBodyBytes);
        ASSERT_FALSE(frame) << error;
        EXPECT_EQ(frame.error(), error);
    }
    // The sum of header and body lengths must fit in 64 bits.
    const auto overflow = decode_rtsp_frame(
        bytes_of("R\r\nContent-Length: 18446744073709551615\r\n\r\n"), UINT64_MAX);
    // With UINT64_MAX as limit the body length itself is accepted, so the addition is reached:
    // 18446744073709551615 plus the 43 header bytes does not fit.
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error(), "RTSP message length overflow");
}

TEST(ContentLengthTest, Values) {
    // Header names match in any case, and spaces around the name and value are ignored. Repeating
    // the same length is no conflict, and no header at all means 0.
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"R\r\n\r\n", 0},
        {"R\r\nCONTENT-LENGTH:  12 \r\n\r\n", 12},
        {"R\r\nContent-Length: 10\r\nContent-Length: 10\r\n\r\n", 10},
        {"R\r\n\r\nContent-Length: 9\r\n", 0},  // after the blank line: body, not header
        {"R\nContent-Length : 7\n\n", 7},
    };
    for (const auto& [block, length] : cases) {
        const auto parsed = parse_content_length(bytes_of(block));
        ASSERT_TRUE(parsed) << block;
        EXPECT_EQ(*parsed, length) << block;
    }
}

// Where the strict rule fails, the lenient one falls back to a body of 0 bytes, also for a value
// beyond the limit. A single plus sign is accepted, two are not.
TEST(ContentLengthTest, LenientRuleReadsWhatItCanAndNeverFails) {
    // Header block "R\r\nContent-Length: {}\r\n\r\n" is 23 bytes plus the value.
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"12", 12},
        {"+12", 12},
        {"++12", 0},
        {"-5", 0},
        {"1 2", 0},
        {"", 0},
        {"abc", 0},
        {"99999999999999999999", 0},  // overflows 64 bits
        {"16777217", 0},              // beyond the body limit
        {"16777216", 16777216},
        {"10\r\nContent-Length: 11", 10},  // the first value counts
    };
    for (const auto& [value, length] : cases) {
        // The value is pasted in unescaped, which lets the last row add a second header line. For
        // "12" the block has 25 bytes and the expected message 25 + 12 = 37.
        const std::string block = "R\r\nContent-Length: " + value + "\r\n\r\n";
        const auto frame =
            decode_rtsp_frame(bytes_of(block), kDefaultMaxBodyBytes, ContentLengthRule::Lenient);
        ASSERT_TRUE(frame) << value;
        EXPECT_EQ(*frame, RtspFrame{RtspFrameMessage{block.size() + length}}) << value;
    }
    // The header limit still holds: a block that never ends is no message.
    EXPECT_FALSE(decode_rtsp_frame(bytes_of(std::string(65536, 'a')), kDefaultMaxBodyBytes,
                                   ContentLengthRule::Lenient));
}

TEST(TakeItemTest, DeliversItemsInOrderAndKeepsTheRest) {
    const std::string first = "RTSP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc";
    const std::string frame = std::string("$\x02\x00\x02", 4) + "xy";
    const std::string second = "RTSP/1.0 200 OK\n\n";
    // Three complete items of both kinds and the start of a fourth. Each call must remove exactly
    // one item from the front.
    auto buffer = bytes_of(first + frame + second + "RTSP/1.0");
    std::optional<RtspFrame> pending;

    EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes),
              RtspStreamItem{RtspItemMessage{bytes_of(first)}});
    // Kept in a variable because the preprocessor would split the macro argument at the comma
    // inside the braces.
    const RtspStreamItem interleaved = RtspItemInterleaved{2, bytes_of("xy")};
    EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes), interleaved);
    EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes),
              RtspStreamItem{RtspItemMessage{bytes_of(second)}});
    EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes), std::nullopt);
    EXPECT_EQ(buffer, bytes_of("RTSP/1.0"));
    // The rest has no complete header block, so there is no decoded frame to remember.
    EXPECT_FALSE(pending);
}

TEST(TakeItemTest, PendingFrameBoundsReadsAndIsNotDecodedAgain) {
    // The header block has 42 bytes and announces 20000 more, so the pending frame is 20042 bytes
    // long.
    auto buffer = bytes_of("RTSP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n");
    const std::size_t head = buffer.size();
    std::optional<RtspFrame> pending;
    EXPECT_EQ(next_read_size(buffer.size(), pending), kMaxReadBytes);
    EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes), std::nullopt);
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, RtspFrame{RtspFrameMessage{head + 20000}});
    // Stops 10 bytes short of the frame. The next read is then limited to those 10, so that it
    // does not run into the following item.
    buffer.resize(head + 19990, 'b');
    EXPECT_EQ(next_read_size(buffer.size(), pending), 10U);
    // A failing limit does not apply any more: the frame was already decided.
    EXPECT_EQ(take_rtsp_item(buffer, pending, 0), std::nullopt);
    // With no frame decided, reads stop at the 64 KiB header limit: 65536 - 65000 = 536.
    EXPECT_EQ(next_read_size(65000, std::nullopt), 536U);
}

TEST(TakeItemTest, FramingErrorLeavesBufferAsItWas) {
    auto buffer = bytes_of("R\r\nContent-Length: x\r\n\r\n");
    const auto before = buffer;
    std::optional<RtspFrame> pending;
    // The second round shows that a failed call consumes nothing and meets the same error again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(take_rtsp_item(buffer, pending, kDefaultMaxBodyBytes),
                  RtspStreamItem{RtspItemFailed{"invalid RTSP Content-Length"}});
    }
    EXPECT_EQ(buffer, before);
    EXPECT_FALSE(pending);
}

TEST(TransportParamsTest, InterleavedChannels) {
    using Pair = std::pair<std::uint8_t, std::uint8_t>;
    // A single channel n stands for the pair n and n + 1, except that 255 stays 255 because the
    // second value must fit in a byte. A value out of range drops only that parameter, so a later
    // valid one still counts. The name must match as a whole, though in any case, and the pair may
    // run downwards, as in 8-3.
    const std::pair<const char*, std::optional<Pair>> cases[] = {
        {"RTP/AVP/TCP;unicast;interleaved=0-1", Pair{0, 1}},
        {"RTP/AVP/TCP;interleaved=2", Pair{2, 3}},
        {"RTP/AVP/TCP;interleaved=255", Pair{255, 255}},
        {"RTP/AVP/TCP;interleaved=0-300", std::nullopt},
        {"RTP/AVP/TCP;interleaved=0-300;interleaved=4-5", Pair{4, 5}},
        {"RTP/AVP/TCP; Interleaved = 6 - 7 ", Pair{6, 7}},
        {"RTP/AVP/TCP;interleaved=+8-3", Pair{8, 3}},
        {"RTP/AVP/TCP;interleaved", std::nullopt},
        {"RTP/AVP/TCP;xinterleaved=1-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [transport, expected] : cases)
        EXPECT_EQ(parse_interleaved_channels(transport), expected) << transport;
}

TEST(TransportParamsTest, UdpPorts) {
    // Takes the server ports first, then the client ports, each as RTP before RTCP.
    const auto ports = [](std::optional<std::uint16_t> srtp, std::optional<std::uint16_t> srtcp,
                          std::uint16_t crtp, std::uint16_t crtcp) {
        return UdpTransportPorts{srtp, srtcp, crtp, crtcp};
    };
    // Client ports are required, server ports optional. A missing second port becomes the first
    // plus one, so 7000 gives 7001, but 65535 stays as it is. As with channels, an unreadable
    // client_port is passed over in favour of a later one. A TCP transport gives no UDP ports even
    // when client_port is present, whatever the case of its letters.
    const std::pair<const char*, std::optional<UdpTransportPorts>> cases[] = {
        {"RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971",
         ports(6970, 6971, 5000, 5001)},
        {"RTP/AVP;unicast;client_port=5000", ports(std::nullopt, std::nullopt, 5000, 5001)},
        {"RTP/AVP;CLIENT_PORT = 65535;server_port=7000", ports(7000, 7001, 65535, 65535)},
        {"RTP/AVP;client_port=x-1;client_port=4000-4001",
         ports(std::nullopt, std::nullopt, 4000, 4001)},
        {"RTP/AVP;client_port=70000", std::nullopt},
        {"RTP/AVP;server_port=6970-6971", std::nullopt},
        {"RTP/AVP/TCP;client_port=5000-5001;interleaved=0-1", std::nullopt},
        {"rtp/avp/tcp;client_port=5000-5001", std::nullopt},
    };
    for (const auto& [transport, expected] : cases)
        EXPECT_EQ(parse_udp_transport_ports(transport), expected) << transport;
}

}  // namespace
}  // namespace ondrel::rtsp
