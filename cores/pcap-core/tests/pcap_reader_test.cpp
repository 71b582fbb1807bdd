/*
 * Checks how a classic pcap file turns from bytes into frames and decoded packets. Files are built
 * in memory, some of them cut or extended to break them, and go through read_capture_file, or
 * through read_pcap where the undecoded frames matter. A read yields either a capture or one error
 * string, and the error is compared word for word, so rewording it breaks these tests. Throughout,
 * frame_count covers the records read, while packets holds just those that decoded.
 */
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
using test_support::FrameOptions;
using test_support::pcap_file;
using test_support::PcapRecord;
using test_support::plus;

// A read that succeeds gives a marker that no expected error equals, so a case that should fail
// shows as a plain mismatch instead of asking a successful result for its error.
std::string error_of(const Bytes& file) {
    auto result = read_capture_file(file);
    return result ? std::string("<no error>") : result.error();
}

TEST(PcapReader, HeaderOnlyFileHasNoFrames) {
    const Bytes header = pcap_file({});
    ASSERT_EQ(header.size(), 24u);
    const auto file = read_capture_file(header);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->format, CaptureFormat::Pcap);
    EXPECT_EQ(file->frame_count, 0u);
    EXPECT_TRUE(file->packets.empty());
}

struct ErrorCase {
    const char* name;
    Bytes file;
    const char* error;
};

class FileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileErrors, FailWithTheirText) {
    EXPECT_EQ(error_of(GetParam().file), GetParam().error);
}

const Bytes kOneRecord = pcap_file({{1, 2, build_frame({})}});

// Some limits are missed by one byte: 23 is one short of the global header, and 24 + 15 one short
// of a 16-byte record header. A captured length of 0xFFFFFFF0 added to the data offset 40 wraps to
// 24 in 32 bits, so a bounds check done in that width would let it pass. In good_then_cut the
// first record is intact, yet the read gives the error and no partial capture.
INSTANTIATE_TEST_SUITE_P(
    Pcap, FileErrors,
    ::testing::Values(
        ErrorCase{"empty", {}, "capture file is too short"},
        ErrorCase{"three_bytes", {0xD4, 0xC3, 0xB2}, "capture file is too short"},
        ErrorCase{"network_monitor", bytes_of("GMBU\x02\x00 and more"),
                  "unsupported capture file format: Microsoft Network Monitor"},
        ErrorCase{"short_global_header", cut(pcap_file({}), 23),
                  "pcap stream is shorter than global header"},
        ErrorCase{"unknown_magic", plus(bytes_of("ABCD"), Bytes(20, 0)), "unsupported pcap magic"},
        ErrorCase{"pcapng_magic_swapped", plus(Bytes{0xD4, 0xC3, 0xB2, 0xA2}, Bytes(20, 0)),
                  "unsupported pcap magic"},
        ErrorCase{"one_stray_byte", plus(pcap_file({}), {0}), "pcap packet record is truncated"},
        ErrorCase{"record_header_cut", cut(kOneRecord, 24 + 15), "pcap packet record is truncated"},
        ErrorCase{"record_data_cut", cut(kOneRecord, kOneRecord.size() - 1),
                  "pcap packet record is truncated"},
        ErrorCase{"captured_length_huge", pcap_file({{1, 2, build_frame({}), 0xFFFFFFF0}}),
                  "pcap packet record is truncated"},
        ErrorCase{"good_then_cut", plus(kOneRecord, Bytes(10, 0)),
                  "pcap packet record is truncated"}),
    test_support::CaseName());

// The same two frames written in every byte order and time unit.
struct Layout {
    const char* name;
    bool big_endian;
    bool nanoseconds;
};

class PcapLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(PcapLayouts, GiveTheSamePacketsAndTimes) {
    const auto [name, big, nano] = GetParam();
    // Both fractions give the same microsecond: 123'456'789 ns divided by 1000 and truncated is
    // 123'456, so one set of expectations serves the four layouts.
    const std::uint32_t fraction = nano ? 123'456'789 : 123'456;
    const Bytes file = pcap_file(
        {
            {1'700'000'000, fraction, build_frame({.payload = bytes_of("first")})},
            {1'700'000'001, nano ? 999'999'999u : 999'999u, build_frame({.ether_type = 0x0806})},
            {1'700'000'002, 0,
             build_frame({.protocol = 6,
                          .src_port = 50000,
                          .dst_port = 554,
                          .payload = bytes_of("OPTIONS ")})},
        },
        big, nano);
    const auto capture = read_capture_file(file);
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_EQ(capture->frame_count, 3u);
    // Three records go in but two packets come out: the one with ether type 0x0806 (ARP) counts as
    // a frame and yields no packet. packets[1] is therefore the third record.
    ASSERT_EQ(capture->packets.size(), 2u);
    const auto& udp = capture->packets[0];
    EXPECT_EQ(Bytes(udp.payload.begin(), udp.payload.end()), bytes_of("first"));
    EXPECT_EQ(udp.timestamp_us, 1'700'000'000'123'456u);  // nanoseconds truncated
    EXPECT_TRUE(udp.is_udp);
    const auto& tcp = capture->packets[1];
    EXPECT_EQ(Bytes(tcp.payload.begin(), tcp.payload.end()), bytes_of("OPTIONS "));
    EXPECT_EQ(tcp.timestamp_us, 1'700'000'002'000'000u);
    EXPECT_FALSE(tcp.is_udp);
    EXPECT_EQ(tcp.dst_port, 554);
}

INSTANTIATE_TEST_SUITE_P(Pcap, PcapLayouts,
                         ::testing::Values(Layout{"little_micro", false, false},
                                           Layout{"little_nano", false, true},
                                           Layout{"big_micro", true, false},
                                           Layout{"big_nano", true, true}),
                         test_support::CaseName());

TEST(PcapReader, RawFramesKeepIndexTimeAndLinkType) {
    // The file is in nanoseconds, so fractions are divided by 1000: 20 becomes 0 and 5'000 becomes
    // 5. The middle record has no data and must still come back as a frame, or the indexes after
    // it would shift.
    const Bytes file = pcap_file(
        {{10, 20, bytes_of("abc")}, {11, 5'000, {}}, {12, 0, bytes_of("z")}}, false, true, 105);
    const auto raw = read_pcap(file);
    ASSERT_TRUE(raw) << raw.error();
    ASSERT_EQ(raw->frame_count, 3u);
    ASSERT_EQ(raw->frames.size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(raw->frames[i].index, i);
        EXPECT_EQ(raw->frames[i].link_type, 105u);
        EXPECT_EQ(raw->frames[i].ts_sec, 10 + i);
    }
    EXPECT_EQ(raw->frames[0].ts_usec, 0u);
    EXPECT_EQ(raw->frames[1].ts_usec, 5u);
    EXPECT_EQ(Bytes(raw->frames[0].data.begin(), raw->frames[0].data.end()), bytes_of("abc"));
    EXPECT_TRUE(raw->frames[1].data.empty());

    // Not Ethernet: counted, never decoded.
    const auto capture = read_capture_file(file);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->frame_count, 3u);
    EXPECT_TRUE(capture->packets.empty());
}

TEST(PcapReader, MicrosecondFractionIsTakenAsWritten) {
    // Some writers leave a fraction of a million or more; it adds as written.
    const auto capture = read_capture_file(pcap_file({{5, 1'500'000, build_frame({})}}));
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->packets.size(), 1u);
    // The fraction carries into the seconds: 5'000'000 + 1'500'000 = 6'500'000. Clamping it to
    // 999'999 would give 5'999'999.
    EXPECT_EQ(capture->packets[0].timestamp_us, 6'500'000u);
}

}  // namespace
}  // namespace ondrel::pcap
