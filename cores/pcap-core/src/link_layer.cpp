/*
 * Decodes an Ethernet frame down to its IPv4 TCP or UDP payload. network_layer strips the link
 * headers, decode_transport_segment checks the IPv4 header and trims the packet to its stated
 * length, and read_tcp or read_udp fills in the rest. Each stage narrows a view of the same bytes,
 * so payloads point into the frame and nothing is copied.
 */
#include <algorithm>
#include <cstring>

#include <ondrel/bytes/byte_reader.hpp>
#include "frame_decoder.hpp"
#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

constexpr std::size_t kEthernetHeader = 14;
constexpr std::uint16_t kEtherIpv4 = 0x0800;
constexpr std::uint16_t kEtherPppoeSession = 0x8864;
constexpr std::uint16_t kPppIpv4 = 0x0021;
constexpr std::uint8_t kProtoTcp = 6;
constexpr std::uint8_t kProtoUdp = 17;

using Bytes = std::span<const std::uint8_t>;

bool is_vlan_tag(std::uint16_t ether_type) {
    return ether_type == 0x8100 || ether_type == 0x88A8 || ether_type == 0x9100;
}

// Copies the four bytes as they lie, so the integer keeps network order in memory and its numeric
// value depends on the host.
std::uint32_t wire_order_address(Bytes four) {
    std::uint32_t value = 0;
    std::memcpy(&value, four.data(), sizeof value);
    return value;
}

// The bytes after the Ethernet header (and any VLAN tags) when they hold IPv4.
// Every field read below lies inside a length tested just before it.
std::optional<Bytes> network_layer(Bytes frame) {
    if (frame.size() < kEthernetHeader) return std::nullopt;
    std::size_t start = 0;
    std::uint16_t ether_type = bytes::load_be16(&frame[12]);
    // Each tag pushes the real type four bytes on: with one tag, the type is at offset 16 and the
    // payload starts at 18. If the frame is too short for another tag, the type remains a tag
    // value and is refused below.
    while (is_vlan_tag(ether_type) && start + 4 + kEthernetHeader <= frame.size()) {
        start += 4;
        ether_type = bytes::load_be16(&frame[start + 12]);
    }
    const Bytes rest = frame.subspan(start + kEthernetHeader);
    if (ether_type == kEtherIpv4) return rest;
    if (ether_type != kEtherPppoeSession) return std::nullopt;
    // Eight bytes are the six-byte PPPoE header and the two-byte PPP protocol. Version must be 1
    // and code 0, which marks session data.
    if (rest.size() < 8 || (rest[0] >> 4) != 1 || rest[1] != 0 ||
        bytes::load_be16(&rest[6]) != kPppIpv4) {
        return std::nullopt;
    }
    return rest.subspan(8);
}

// Fills the ports, payload and (for TCP) sequence fields of `packet` from the
// transport header; false when the header does not fit.
bool read_tcp(Bytes segment, CapturedPacket& packet) {
    if (segment.size() < 20) return false;
    // The upper four bits count 32-bit words: 0x50 gives 5 * 4 = 20 bytes, 0x80 gives 32, so
    // options are skipped with the header.
    const std::size_t offset = static_cast<std::size_t>(segment[12] >> 4) * 4;
    if (offset < 20 || offset > segment.size()) return false;
    packet.payload = segment.subspan(offset);
    packet.src_port = bytes::load_be16(&segment[0]);
    packet.dst_port = bytes::load_be16(&segment[2]);
    packet.tcp_seq = bytes::load_be32(&segment[4]);
    packet.tcp_ack = bytes::load_be32(&segment[8]);
    packet.tcp_flags = segment[13];
    return true;
}

bool read_udp(Bytes datagram, CapturedPacket& packet) {
    if (datagram.size() < 8) return false;
    const std::size_t length = bytes::load_be16(&datagram[4]);
    if (length < 8) return false;
    // Takes the smaller of the stated and the captured length. A datagram stating 108 bytes with
    // 58 captured gives a payload of 50.
    const std::size_t end = std::min(length, datagram.size());
    // A datagram without payload is refused here, whereas read_tcp accepts an empty one.
    if (end <= 8) return false;
    packet.payload = datagram.subspan(8, end - 8);
    packet.src_port = bytes::load_be16(&datagram[0]);
    packet.dst_port = bytes::load_be16(&datagram[2]);
    packet.is_udp = true;
    return true;
}

}  // namespace

// On false `packet` may be untouched, reset or partly filled, depending on which check failed.
bool decode_transport_segment(const RawCaptureFrame& frame, CapturedPacket& packet) {
    if (frame.link_type != kLinkTypeEthernet) return false;
    const auto ip = network_layer(frame.data);
    if (!ip || ip->size() < 20) return false;
    const std::uint8_t version_ihl = (*ip)[0];
    const std::size_t header_length = static_cast<std::size_t>(version_ihl & 0x0F) * 4;
    const std::size_t total_length = bytes::load_be16(&(*ip)[2]);
    // The low four bits of the first byte count 32-bit words, so 0x45 means version 4 and a
    // 20-byte header. Requiring total_length >= header_length also keeps the subtraction below
    // from wrapping.
    if ((version_ihl >> 4) != 4 || header_length < 20 || header_length > ip->size() ||
        total_length < header_length) {
        return false;
    }
    if ((bytes::load_be16(&(*ip)[6]) & 0x1FFF) != 0)
        return false;  // a later fragment: no transport header
    // Drops link padding after the packet: a 60-byte frame leaves 46 bytes here, but a total
    // length of 40 leaves a 20-byte TCP header and no payload. A capture cut short is limited by
    // what was stored.
    const std::size_t end = std::min(total_length, ip->size());
    const Bytes transport = ip->subspan(header_length, end - header_length);

    // Clears what an earlier frame left, since the caller may reuse one object and read_udp does
    // not set the TCP fields.
    packet = CapturedPacket{};
    packet.timestamp_us = std::uint64_t{frame.ts_sec} * 1'000'000 + frame.ts_usec;
    packet.src_ip = wire_order_address(ip->subspan(12, 4));
    packet.dst_ip = wire_order_address(ip->subspan(16, 4));
    const std::uint8_t protocol = (*ip)[9];
    if (protocol == kProtoTcp) return read_tcp(transport, packet);
    if (protocol == kProtoUdp) return read_udp(transport, packet);
    return false;
}

std::optional<CapturedPacket> decode_transport_segment(const RawCaptureFrame& frame) {
    std::optional<CapturedPacket> packet(std::in_place);
    if (!decode_transport_segment(frame, *packet)) packet.reset();
    return packet;
}

// The stricter form: it also refuses a TCP segment that carries no data, such as a bare
// acknowledgement.
std::optional<CapturedPacket> decode_link_layer(const RawCaptureFrame& frame) {
    auto packet = decode_transport_segment(frame);
    if (!packet || packet->payload.empty()) return std::nullopt;
    return packet;
}

}  // namespace ondrel::pcap
