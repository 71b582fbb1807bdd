/*
 * Checks how pcapng blocks become frames and packets with microsecond times. PcapngWriter chains
 * blocks into a byte buffer, which goes through read_capture_file, or through read_pcapng where
 * raw frames or a missing section matter. Order counts in these files: a section header sets the
 * byte order and starts an empty interface list, an interface block adds link type, snap length
 * and time unit to it, and packet blocks are read by those values. The error table breaks one of
 * these rules at a time and compares the exact text.
 */
#include <limits>

#include <gtest/gtest.h>

#include <ondrel/test_support/capture_writer.hpp>
#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

using test_support::build_frame;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::cut;
using test_support::PcapngWriter;
using test_support::plus;

const Bytes kFrame = build_frame({.payload = bytes_of("media")});

struct ResolutionCase {
    const char* name;
    // With no value, ticks count as microseconds. With the top bit clear the value is a power of
    // ten; with it set, the low seven bits are a power of two, so 0x86 means 64 ticks per second.
    std::optional<std::uint8_t> tsresol;
    std::uint64_t timestamp;
    std::uint64_t expected_us;
};

class Resolutions : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(Resolutions, ConvertToMicroseconds) {
    const auto& c = GetParam();
    for (const bool big : {false, true}) {
        const Bytes file = PcapngWriter(big)
                               .section()
                               .interface(1, 0, c.tsresol)
                               .enhanced(0, c.timestamp, kFrame)
                               .take();
        const auto capture = read_capture_file(file);
        ASSERT_TRUE(capture) << capture.error();
        ASSERT_EQ(capture->packets.size(), 1u);
        EXPECT_EQ(capture->packets[0].timestamp_us, c.expected_us)
            << (big ? "big-endian" : "little-endian");
    }
}

// The conversion has to survive large tick counts: 1'700'000'000'123'456'789 times 1'000'000 does
// not fit 64 bits. Parts of a microsecond are truncated, so the trailing 789 ns vanish. (7 << 32)
// | (1 << 31) at 2^32 ticks per second is 7 s plus a half.
INSTANTIATE_TEST_SUITE_P(
    Pcapng, Resolutions,
    ::testing::Values(
        ResolutionCase{"default_microseconds", std::nullopt, 1'700'000'000'123'456,
                       1'700'000'000'123'456},
        ResolutionCase{"nanoseconds", 9, 1'700'000'000'123'456'789, 1'700'000'000'123'456},
        ResolutionCase{"milliseconds", 3, 1'700'000'000'123, 1'700'000'000'123'000},
        ResolutionCase{"power_zero_is_seconds", 0, 1'700'000'000, 1'700'000'000'000'000},
        ResolutionCase{"binary_power_zero_is_seconds", 0x80, 1'700'000'000, 1'700'000'000'000'000},
        // 2^6 units per second: 64 * 3 + 32 units is 3.5 s.
        ResolutionCase{"binary_sixty_fourths", 0x86, 64 * 3 + 32, 3'500'000},
        ResolutionCase{"binary_2_pow_32", 0xA0, (std::uint64_t{7} << 32) | (1u << 31), 7'500'000},
        // 10^127 units per second overflows 128 bits and is capped: all time is a fraction of a
        // second.
        ResolutionCase{"decimal_power_capped", 0x7F, std::numeric_limits<std::uint64_t>::max(), 0}),
    test_support::CaseName());

TEST(PcapngReader, MixedBlocksCountEveryPacketBlock) {
    const Bytes udp = build_frame({.payload = bytes_of("one")});
    const Bytes file = PcapngWriter()
                           .section()
                           .block(0x00000BAD, Bytes(8, 0xEE))  // unknown block: skipped
                           .interface(1, 0)
                           .interface(101, 0)  // raw IP: frames counted, not decoded
                           .enhanced(0, 1'000'000, udp)
                           .enhanced(1, 2'000'000, udp)
                           .simple(static_cast<std::uint32_t>(udp.size()), udp)
                           .enhanced(0, 3'000'000, build_frame({.ether_type = 0x0806}))
                           .take();
    const auto raw = read_pcapng(file);
    ASSERT_TRUE(raw) << raw.error();
    // Indexes count packet blocks only: the unknown block and the two interface blocks take none,
    // so frames[2] is the simple packet. That block names no interface and takes link type 1 from
    // interface 0.
    ASSERT_EQ(raw->frame_count, 4u);
    EXPECT_EQ(raw->frames[1].link_type, 101u);
    EXPECT_EQ(raw->frames[2].index, 2u);
    EXPECT_EQ(raw->frames[2].ts_sec, 0u);  // simple packets carry no time
    EXPECT_EQ(raw->frames[2].link_type, 1u);

    const auto capture = read_capture_file(file);
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_EQ(capture->format, CaptureFormat::Pcapng);
    EXPECT_EQ(capture->frame_count, 4u);
    // Two of the four frames yield packets: frame 1 has link type 101 and frame 3 is ARP. The
    // second packet is the simple one, hence its time of 0.
    ASSERT_EQ(capture->packets.size(), 2u);
    EXPECT_EQ(capture->packets[0].timestamp_us, 1'000'000u);
    EXPECT_EQ(capture->packets[1].timestamp_us, 0u);
}

TEST(PcapngReader, SimplePacketLengthFollowsSnaplen) {
    const Bytes frame = build_frame({.payload = Bytes(40, 0x55)});
    // This is 82 bytes: 14 Ethernet, 20 IPv4, 8 UDP and 40 payload. Both halves pass it as the
    // original length, while the bytes present differ.
    const auto size = static_cast<std::uint32_t>(frame.size());
    // Snap length 0: the original length is the captured length.
    auto whole =
        read_capture_file(PcapngWriter().section().interface(1, 0).simple(size, frame).take());
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_EQ(whole->packets.size(), 1u);
    EXPECT_EQ(whole->packets[0].payload.size(), 40u);

    // A smaller snap length cuts the frame: the IP total length then runs past its end.
    const Bytes short_frame = cut(frame, 60);
    auto snapped = read_capture_file(
        PcapngWriter().section().interface(1, 60).simple(size, short_frame).take());
    ASSERT_TRUE(snapped) << snapped.error();
    ASSERT_EQ(snapped->packets.size(), 1u);
    // The block must hold min(82, 60) = 60 bytes, and the payload is clipped to what is left after
    // 42 bytes of headers: 18, not 40.
    EXPECT_EQ(snapped->packets[0].payload.size(), 60u - 14 - 20 - 8);
}

TEST(PcapngReader, SecondSectionForgetsInterfaces) {
    const Bytes file = PcapngWriter()
                           .section()
                           .interface()
                           .enhanced(0, 1, kFrame)
                           .section()
                           .enhanced(0, 2, kFrame)
                           .take();
    // Interface ids count within a section, so id 0 is missing after the second header. The error
    // replaces the whole result, including the good packet of the first section.
    const auto capture = read_capture_file(file);
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(), "pcapng packet references missing interface 0");

    // A section may switch byte order.
    Bytes mixed = PcapngWriter(false).section().interface().enhanced(0, 1'000'000, kFrame).take();
    // Two complete captures back to back: the second section header sets a new byte order, and its
    // own interface 0 serves the packet that follows.
    mixed =
        plus(mixed, PcapngWriter(true).section().interface().enhanced(0, 2'000'000, kFrame).take());
    const auto both = read_capture_file(mixed);
    ASSERT_TRUE(both) << both.error();
    ASSERT_EQ(both->packets.size(), 2u);
    EXPECT_EQ(both->packets[1].timestamp_us, 2'000'000u);
}

struct ErrorCase {
    const char* name;
    Bytes file;
    const char* error;
};

class PcapngErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PcapngErrors, FailWithTheirText) {
    const auto capture = read_capture_file(GetParam().file);
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(), GetParam().error);
}

Bytes section() {
    return PcapngWriter().section().take();
}
Bytes with_interface() {
    return PcapngWriter().section().interface(1, 0).take();
}
// The tail brings no section header in these cases, so it is read under the one in head: it must
// use the same byte order, and its interface ids refer to what head declared.
Bytes then(Bytes head, PcapngWriter tail) {
    return plus(std::move(head), tail.take());
}
// The 20 fixed bytes of an enhanced packet block, with captured doubling as the original length
// and no data after them. high is the upper half of the tick count: 1'000'000 there means
// 1'000'000 * 2^32 microseconds, which is exactly 2^32 seconds.
Bytes epb_body(std::uint32_t id, std::uint32_t high, std::uint32_t captured) {
    return test_support::ByteWriter().u32(id).u32(high).u32(0).u32(captured).u32(captured).take();
}

// Block lengths include 12 bytes of framing: type, length and the repeated length. So 11 stray
// bytes cannot hold a block, and a 4-byte body makes 16, which a claim of 20 overruns and a
// trailer of 20 contradicts. The section block with 8 body bytes is consistent at 20 but below the
// 28 a section needs. For simple packets, snap length 0 expects 9 bytes padded to 12 where 4 are
// present, and snap length 4 expects 4 where 12 are.
INSTANTIATE_TEST_SUITE_P(
    Pcapng, PcapngErrors,
    ::testing::Values(
        ErrorCase{"header_cut", plus(section(), Bytes(11, 0)), "pcapng block header is truncated"},
        ErrorCase{"section_magic_bad",
                  plus(Bytes{0x0A, 0x0D, 0x0D, 0x0A, 28, 0, 0, 0}, Bytes(20, 0)),
                  "pcapng byte-order magic is invalid"},
        ErrorCase{"section_too_small",
                  PcapngWriter()
                      .block(0x0A0D0D0A, test_support::ByteWriter().u32(0x1A2B3C4D).u32(0).take())
                      .take(),
                  "pcapng block is truncated"},
        ErrorCase{"length_below_12", then(section(), PcapngWriter().block(1, {}, 8)),
                  "pcapng block is truncated"},
        ErrorCase{"length_not_multiple_of_4",
                  then(section(), PcapngWriter().block(0xBAD, Bytes(3, 0))),
                  "pcapng block is truncated"},
        ErrorCase{"length_past_end", then(section(), PcapngWriter().block(0xBAD, Bytes(4, 0), 20)),
                  "pcapng block is truncated"},
        ErrorCase{"trailer_mismatch",
                  then(section(), PcapngWriter().block(0xBAD, Bytes(4, 0), std::nullopt, 20)),
                  "pcapng block length trailer mismatch"},
        ErrorCase{"interface_short", then(section(), PcapngWriter().block(1, Bytes(4, 0))),
                  "truncated pcapng interface description block"},
        ErrorCase{"enhanced_short", then(with_interface(), PcapngWriter().block(6, Bytes(16, 0))),
                  "truncated pcapng enhanced packet block"},
        ErrorCase{"enhanced_missing_interface",
                  then(with_interface(), PcapngWriter().enhanced(1, 0, kFrame)),
                  "pcapng packet references missing interface 1"},
        ErrorCase{"enhanced_before_interface",
                  then(section(), PcapngWriter().enhanced(0, 0, kFrame)),
                  "pcapng packet references missing interface 0"},
        ErrorCase{"enhanced_data_past_body",
                  then(with_interface(), PcapngWriter().block(6, epb_body(0, 0, 4))),
                  "pcapng enhanced packet is truncated"},
        // 2^32 seconds in microseconds no longer fits a 32-bit second count.
        ErrorCase{"seconds_overflow",
                  then(with_interface(), PcapngWriter().block(6, epb_body(0, 1'000'000, 0))),
                  "pcapng timestamp seconds exceed record range"},
        ErrorCase{"simple_short", then(with_interface(), PcapngWriter().block(3, {})),
                  "truncated pcapng simple packet"},
        ErrorCase{"simple_without_interface",
                  then(section(), PcapngWriter().simple(4, bytes_of("abcd"))),
                  "pcapng simple packet has no interface"},
        ErrorCase{"simple_length_mismatch",
                  then(with_interface(), PcapngWriter().simple(9, bytes_of("abcd"))),
                  "pcapng simple packet length does not match interface snaplen"},
        ErrorCase{"simple_snaplen_mismatch",
                  PcapngWriter().section().interface(1, 4).simple(12, Bytes(12, 0)).take(),
                  "pcapng simple packet length does not match interface snaplen"}),
    test_support::CaseName());

TEST(PcapngReader, BlockBeforeAnySectionFails) {
    // The data opens with an interface block, not the section header that marks a pcapng file, so
    // it goes to read_pcapng directly instead of through format detection.
    const auto raw = read_pcapng(PcapngWriter().interface().take());
    ASSERT_FALSE(raw);
    EXPECT_EQ(raw.error(), "pcapng section header is missing");
}

TEST(PcapngReader, OptionThatDoesNotFitEndsTheOptions) {
    // tsresol 9 after an option claiming more bytes than remain: never reached.
    const Bytes body = test_support::ByteWriter()
                           .u16(1)
                           .u16(0)
                           .u32(0)
                           .u16(2)
                           .u16(200)
                           .u32(0)
                           .u16(9)
                           .u16(1)
                           .u8(9)
                           .pad4()
                           .take();
    const Bytes file = then(then(section(), PcapngWriter().block(1, body)),
                            PcapngWriter().enhanced(0, 2'500'000, kFrame));
    const auto capture = read_capture_file(file);
    ASSERT_TRUE(capture) << capture.error();
    ASSERT_EQ(capture->packets.size(), 1u);
    // The bad option claims 200 bytes where 12 remain. That is no error, and the interface keeps
    // the default microseconds; read as nanoseconds, the same ticks would give 2'500.
    EXPECT_EQ(capture->packets[0].timestamp_us, 2'500'000u);
}

}  // namespace
}  // namespace ondrel::pcap
