#include <algorithm>
#include <cstring>

#include <ondrel/bytes/byte_reader.hpp>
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

std::uint32_t wire_order_address(Bytes four) {
    std::uint32_t value = 0;
    std::memcpy(&value, four.data(), sizeof value);
    return value;
}

// The bytes after the Ethernet header (and any VLAN tags) when they hold IPv4.
std::optional<Bytes> network_layer(Bytes frame) {
    const bytes::ByteReader reader(frame, bytes::ByteOrder::Big);
    if (frame.size() < kEthernetHeader) return std::nullopt;
    std::size_t start = 0;
    std::uint16_t ether_type = *reader.u16(12);
    while (is_vlan_tag(ether_type) && reader.fits(start + 4, kEthernetHeader)) {
        start += 4;
        ether_type = *reader.u16(start + 12);
    }
    const Bytes rest = frame.subspan(start + kEthernetHeader);
    if (ether_type == kEtherIpv4) return rest;
    if (ether_type != kEtherPppoeSession) return std::nullopt;
    const bytes::ByteReader pppoe(rest, bytes::ByteOrder::Big);
    if (rest.size() < 8 || (*pppoe.u8(0) >> 4) != 1 || *pppoe.u8(1) != 0 ||
        *pppoe.u16(6) != kPppIpv4) {
        return std::nullopt;
    }
    return rest.subspan(8);
}

struct TransportPorts {
    Bytes payload;
    std::uint16_t src_port;
    std::uint16_t dst_port;
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::uint8_t flags = 0;
};

std::optional<TransportPorts> tcp_payload(Bytes segment) {
    const bytes::ByteReader reader(segment, bytes::ByteOrder::Big);
    if (segment.size() < 20) return std::nullopt;
    const std::size_t offset = static_cast<std::size_t>(*reader.u8(12) >> 4) * 4;
    if (offset < 20 || offset > segment.size()) return std::nullopt;
    return TransportPorts{segment.subspan(offset), *reader.u16(0), *reader.u16(2),
                          *reader.u32(4),          *reader.u32(8), *reader.u8(13)};
}

std::optional<TransportPorts> udp_payload(Bytes datagram) {
    const bytes::ByteReader reader(datagram, bytes::ByteOrder::Big);
    if (datagram.size() < 8) return std::nullopt;
    const std::size_t length = *reader.u16(4);
    if (length < 8) return std::nullopt;
    const std::size_t end = std::min(length, datagram.size());
    if (end <= 8) return std::nullopt;
    return TransportPorts{datagram.subspan(8, end - 8), *reader.u16(0), *reader.u16(2)};
}

}  // namespace

std::optional<CapturedPacket> decode_transport_segment(const RawCaptureFrame& frame) {
    if (frame.link_type != kLinkTypeEthernet) return std::nullopt;
    const auto ip = network_layer(frame.data);
    if (!ip || ip->size() < 20) return std::nullopt;
    const bytes::ByteReader reader(*ip, bytes::ByteOrder::Big);
    const std::uint8_t version_ihl = *reader.u8(0);
    const std::size_t header_length = static_cast<std::size_t>(version_ihl & 0x0F) * 4;
    const std::size_t total_length = *reader.u16(2);
    if ((version_ihl >> 4) != 4 || header_length < 20 || header_length > ip->size() ||
        total_length < header_length) {
        return std::nullopt;
    }
    if ((*reader.u16(6) & 0x1FFF) != 0)
        return std::nullopt;  // a later fragment: no transport header
    const std::size_t end = std::min(total_length, ip->size());
    const Bytes transport = ip->subspan(header_length, end - header_length);

    const std::uint8_t protocol = *reader.u8(9);
    std::optional<TransportPorts> ports;
    if (protocol == kProtoTcp) {
        ports = tcp_payload(transport);
    } else if (protocol == kProtoUdp) {
        ports = udp_payload(transport);
    }
    if (!ports) return std::nullopt;
    return CapturedPacket{
        ports->payload,
        std::uint64_t{frame.ts_sec} * 1'000'000 + frame.ts_usec,
        wire_order_address(ip->subspan(12, 4)),
        wire_order_address(ip->subspan(16, 4)),
        ports->src_port,
        ports->dst_port,
        protocol == kProtoUdp,
        ports->seq,
        ports->ack,
        ports->flags,
    };
}

std::optional<CapturedPacket> decode_link_layer(const RawCaptureFrame& frame) {
    auto packet = decode_transport_segment(frame);
    if (!packet || packet->payload.empty()) return std::nullopt;
    return packet;
}

}  // namespace ondrel::pcap
