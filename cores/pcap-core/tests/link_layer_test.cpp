/*
 * Checks which frames decode_link_layer turns into a packet and which give nothing. Two tables of
 * cases drive two parameterised tests: kept frames are compared by payload, transport, ports,
 * addresses and time, while dropped frames only need an empty result. The cases set options of
 * build_frame or shorten its output with cut(), so each frame departs from a plain one in a few
 * chosen places. frame_of then adds the time and link type that a capture record would bring.
 */
#include <cstring>

#include <gtest/gtest.h>

#include <ondrel/test_support/capture_writer.hpp>
#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

using test_support::build_frame;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::cut;
using test_support::FrameOptions;

// The fixed time is 1,700,000,000 seconds and 250,000 microseconds, which the kept frames expect
// back as 1,700,000,000,250,000. Change both together.
RawCaptureFrame frame_of(const Bytes& data, std::uint32_t link_type = kLinkTypeEthernet) {
    return RawCaptureFrame{data, 0, 1'700'000'000, 250'000, link_type};
}

Bytes payload_of(const CapturedPacket& packet) {
    return Bytes(packet.payload.begin(), packet.payload.end());
}

struct KeptCase {
    const char* name;
    FrameOptions options;
    // What decoding must give, which isn't always what went into the frame: a length field in a
    // header can cut it shorter.
    Bytes payload;
    bool is_udp;
};

class KeptFrames : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptFrames, DecodeToPayloadAddressesAndPorts) {
    const auto& c = GetParam();
    const Bytes data = build_frame(c.options);
    const auto packet = decode_link_layer(frame_of(data));
    // Must stop the test here, since the checks below read through the optional.
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(payload_of(*packet), c.payload);
    EXPECT_EQ(packet->is_udp, c.is_udp);
    EXPECT_EQ(packet->src_port, c.options.src_port);
    EXPECT_EQ(packet->dst_port, c.options.dst_port);
    EXPECT_EQ(packet->timestamp_us, 1'700'000'000'250'000u);
    // Addresses keep the wire order of the header bytes.
    EXPECT_EQ(std::memcmp(&packet->src_ip, c.options.src.data(), 4), 0);
    EXPECT_EQ(std::memcmp(&packet->dst_ip, c.options.dst.data(), 4), 0);
}

// Options describe a UDP frame unless told otherwise, as the plain_udp case shows. This sets
// protocol number 6, TCP, on its own copy.
FrameOptions tcp(FrameOptions options) {
    options.protocol = 6;
    return options;
}

// Both header lengths count 4-byte words: data offset 8 is a 32-byte TCP header with 12 bytes of
// options, and ihl 6 is a 24-byte IPv4 header. 0x2000 says more fragments follow but has offset 0,
// so the UDP header is there and the frame is kept. A UDP length of 10 less its 8-byte header
// leaves "ab" of "abcd". Lengths past the end, 400 and 1500, don't drop the frame: the payload
// ends where the data does.
INSTANTIATE_TEST_SUITE_P(
    LinkLayer, KeptFrames,
    ::testing::Values(
        KeptCase{"plain_udp", FrameOptions{}, bytes_of("RTP!"), true},
        KeptCase{"tcp_segment", tcp(FrameOptions{.payload = bytes_of("RTSP/1.0 200 OK\r\n")}),
                 bytes_of("RTSP/1.0 200 OK\r\n"), false},
        KeptCase{"tcp_with_options",
                 tcp(FrameOptions{.tcp_data_offset = 8, .payload = bytes_of("x")}), bytes_of("x"),
                 false},
        KeptCase{"ip_options", FrameOptions{.ihl = 6}, bytes_of("RTP!"), true},
        KeptCase{"one_vlan_tag", FrameOptions{.vlan_tags = {0x8100}}, bytes_of("RTP!"), true},
        KeptCase{"qinq_then_vlan", FrameOptions{.vlan_tags = {0x88A8, 0x8100}}, bytes_of("RTP!"),
                 true},
        KeptCase{"old_qinq_tag", FrameOptions{.vlan_tags = {0x9100}}, bytes_of("RTP!"), true},
        KeptCase{"pppoe_session", FrameOptions{.pppoe = true}, bytes_of("RTP!"), true},
        KeptCase{"vlan_then_pppoe", FrameOptions{.vlan_tags = {0x8100}, .pppoe = true},
                 bytes_of("RTP!"), true},
        KeptCase{"first_fragment", FrameOptions{.flags_fragment = 0x2000}, bytes_of("RTP!"), true},
        KeptCase{"dont_fragment_flag", FrameOptions{.flags_fragment = 0x4000}, bytes_of("RTP!"),
                 true},
        // Ethernet pads short frames; the IPv4 total length says where the packet ends.
        KeptCase{"ethernet_padding_cut",
                 FrameOptions{.payload = bytes_of("ab"), .trailer = Bytes(18, 0)}, bytes_of("ab"),
                 true},
        KeptCase{"udp_length_cuts_payload",
                 FrameOptions{.udp_length = 10, .payload = bytes_of("abcd")}, bytes_of("ab"), true},
        KeptCase{"udp_length_past_end",
                 FrameOptions{.udp_length = 400, .payload = bytes_of("abcd")}, bytes_of("abcd"),
                 true},
        KeptCase{"ip_total_past_end",
                 FrameOptions{.ip_total_length = 1500, .payload = bytes_of("abcd")},
                 bytes_of("abcd"), true}),
    test_support::CaseName());

struct DroppedCase {
    const char* name;
    Bytes data;
    // Comes last with a default, so that only a case about the link type has to name one.
    std::uint32_t link_type = kLinkTypeEthernet;
};

class DroppedFrames : public ::testing::TestWithParam<DroppedCase> {};

// A TCP segment without payload gives nothing here, although a CaptureStream does hand such
// segments out.
TEST_P(DroppedFrames, GiveNothing) {
    EXPECT_FALSE(decode_link_layer(frame_of(GetParam().data, GetParam().link_type)).has_value());
}

// Many cuts stop one byte short of what a header needs: 13 of Ethernet's 14, 17 where a VLAN tag
// ends at 18, 7 of the 8 that PPPoE and its protocol field take, 19 of 20 for IPv4 and TCP, 7 of 8
// for UDP. An ihl or data offset of 15 claims 60 bytes. The low 13 bits of flags_fragment are the
// offset in units of 8 bytes: 0x00B9 is 185, so byte 1480, and 0x2001 is byte 8; neither fragment
// starts with a transport header. A total length of 27 leaves 7 bytes after the IPv4 header.
INSTANTIATE_TEST_SUITE_P(
    LinkLayer, DroppedFrames,
    ::testing::Values(
        DroppedCase{"not_ethernet", build_frame({}), 113},
        DroppedCase{"shorter_than_ethernet", cut(build_frame({}), 13)},
        DroppedCase{"arp", build_frame({.ether_type = 0x0806})},
        DroppedCase{"ipv6", build_frame({.ether_type = 0x86DD})},
        // A tag with no room behind it stays the EtherType, which is not IPv4.
        DroppedCase{"vlan_tag_without_room", cut(build_frame({.vlan_tags = {0x8100}}), 17)},
        DroppedCase{"pppoe_ipv6", build_frame({.pppoe = true, .ppp_protocol = 0x0057})},
        DroppedCase{"pppoe_discovery_code", build_frame({.pppoe = true, .pppoe_code = 0x09})},
        DroppedCase{"pppoe_too_short", cut(build_frame({.pppoe = true}), 14 + 7)},
        DroppedCase{"ipv4_too_short", cut(build_frame({}), 14 + 19)},
        DroppedCase{"ip_version_6_in_ipv4", build_frame({.ip_version = 6})},
        DroppedCase{"ihl_below_five", build_frame({.ihl = 4})},
        DroppedCase{"ihl_past_end", cut(build_frame({.ihl = 15}), 14 + 40)},
        DroppedCase{"total_below_header", build_frame({.ip_total_length = 19})},
        DroppedCase{"later_fragment", build_frame({.flags_fragment = 0x00B9})},
        DroppedCase{"later_fragment_more_follow", build_frame({.flags_fragment = 0x2001})},
        DroppedCase{"icmp", build_frame({.protocol = 1})},
        DroppedCase{"pure_ack", build_frame({.protocol = 6, .payload = {}})},
        DroppedCase{"tcp_header_cut", cut(build_frame({.protocol = 6}), 14 + 20 + 19)},
        DroppedCase{"tcp_offset_below_20", build_frame({.protocol = 6, .tcp_data_offset = 4})},
        DroppedCase{"tcp_offset_past_end",
                    build_frame({.protocol = 6, .tcp_data_offset = 15, .payload = {}})},
        DroppedCase{"udp_length_8", build_frame({.udp_length = 8})},
        DroppedCase{"udp_length_below_8", build_frame({.udp_length = 7})},
        DroppedCase{"udp_header_cut", cut(build_frame({}), 14 + 20 + 7)},
        DroppedCase{"empty_udp", build_frame({.payload = {}})},
        // IP total length ends the packet inside the UDP header.
        DroppedCase{"ip_total_cuts_udp", build_frame({.ip_total_length = 27})}),
    test_support::CaseName());

}  // namespace
}  // namespace ondrel::pcap
