/*
 * Builds captures in layers: ByteWriter appends integers in a chosen byte order, build_frame nests
 * TCP or UDP in IPv4 in Ethernet, and pcap_file or PcapngWriter wraps frames in file records or
 * blocks. Length fields with an optional override take the real size unless a test sets them, so
 * one can be bent while the rest stay consistent. CaptureWriter sits on top for conversations: it
 * stamps frames, tracks TCP sequence numbers per direction and serializes its records when bytes()
 * is called. Checksums are written as zero throughout.
 */
#pragma once

// Builds small pcap and pcapng files in memory, byte by byte, so tests state
// exactly which header field they bend.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::test_support {

// Names table-driven cases after their `name` member.
struct CaseName {
    // GoogleTest accepts only unique, non-empty names of letters, digits and underscores, so the
    // `name` members of a table must keep to that.
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& param_info) const {
        return param_info.param.name;
    }
};

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A size beyond the data does not fail; it pads with zero bytes.
inline Bytes cut(Bytes data, std::size_t size) {
    data.resize(size);
    return data;
}

// `a` is a copy, so passing the same buffer twice is fine.
inline Bytes plus(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ByteWriter {
  public:
    explicit ByteWriter(bool big_endian = false) : big_(big_endian) {}

    ByteWriter& u8(std::uint8_t v) {
        out_.push_back(v);
        return *this;
    }
    ByteWriter& u16(std::uint16_t v) { return put(v, 2); }
    ByteWriter& u32(std::uint32_t v) { return put(v, 4); }
    // Copied as they are; the byte order applies to integers only.
    ByteWriter& bytes(const Bytes& b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    // Aligns the whole buffer, not the last field, so the writer must have started on a 4-byte
    // boundary of the final layout. 13 bytes become 16; 16 stay 16.
    ByteWriter& pad4() {
        while (out_.size() % 4 != 0) out_.push_back(0);
        return *this;
    }
    // Moves the buffer out, which leaves the writer empty.
    Bytes take() { return std::move(out_); }
    std::size_t size() const { return out_.size(); }

  private:
    ByteWriter& put(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            // For u16(0x1234), big-endian shifts by 8 then 0 and gives 12 34; little-endian shifts
            // by 0 then 8 and gives 34 12.
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            out_.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        return *this;
    }

    bool big_;
    Bytes out_;
};

// An Ethernet frame carrying IPv4 and TCP or UDP, with the knobs the decoder
// looks at. Network fields are always big-endian.
struct FrameOptions {
    std::vector<std::uint16_t> vlan_tags{};     // outermost first
    std::optional<std::uint16_t> ether_type{};  // default IPv4, or PPPoE when `pppoe`
    bool pppoe = false;
    std::uint8_t pppoe_code = 0;
    std::uint16_t ppp_protocol = 0x0021;
    std::uint8_t ip_version = 4;
    // Header length in 32-bit words. Above 5, zero option bytes fill the gap; below 5, the 20
    // fixed bytes are still written while this field and the default total length claim less. Keep
    // it to 15 at most, or it spills into the version bits.
    std::uint8_t ihl = 5;
    std::optional<std::uint16_t> ip_total_length{};  // default: the real length
    std::uint16_t flags_fragment = 0;                // flags and fragment offset
    std::uint8_t protocol = 17;                      // 6 TCP, 17 UDP
    std::array<std::uint8_t, 4> src{192, 168, 1, 10};
    std::array<std::uint8_t, 4> dst{10, 0, 0, 2};
    std::uint16_t src_port = 554;
    std::uint16_t dst_port = 50000;
    std::uint8_t tcp_data_offset = 5;  // in 32-bit words
    std::uint32_t tcp_seq = 1;
    std::uint32_t tcp_ack = 0;
    std::uint8_t tcp_flags = 0x18;              // PSH, ACK
    std::optional<std::uint16_t> udp_length{};  // default: the real length
    Bytes payload = bytes_of("RTP!");
    Bytes trailer{};  // link-layer padding after the IP packet
};

// Works from the inside out, because each outer header needs the finished size of what it carries.
// Any protocol other than 6 gets a UDP header, and the IP header has the IPv4 layout whatever
// ip_version says.
inline Bytes build_frame(const FrameOptions& options) {
    ByteWriter transport(true);
    transport.u16(options.src_port).u16(options.dst_port);
    if (options.protocol == 6) {
        transport.u32(options.tcp_seq)
            .u32(options.tcp_ack)
            .u8(static_cast<std::uint8_t>(options.tcp_data_offset << 4))
            .u8(options.tcp_flags)
            .u16(65535)
            .u16(0)
            .u16(0);
        // An offset of 8 claims 32 header bytes, so 12 options follow the fixed 20; 5 or less adds
        // none.
        for (int i = 20; i < options.tcp_data_offset * 4; ++i) transport.u8(1);  // NOP options
    } else {
        // The UDP length counts its own 8-byte header: the default 4-byte payload gives 12.
        transport
            .u16(
                options.udp_length.value_or(static_cast<std::uint16_t>(8 + options.payload.size())))
            .u16(0);
    }
    transport.bytes(options.payload);
    const Bytes l4 = transport.take();

    ByteWriter ip(true);
    const std::size_t header = std::size_t{options.ihl} * 4;
    ip.u8(static_cast<std::uint8_t>((options.ip_version << 4) | options.ihl))
        .u8(0)
        .u16(options.ip_total_length.value_or(static_cast<std::uint16_t>(header + l4.size())))
        .u16(0x1234)
        .u16(options.flags_fragment)
        .u8(64)
        .u8(options.protocol)
        .u16(0);
    for (auto b : options.src) ip.u8(b);
    for (auto b : options.dst) ip.u8(b);
    for (std::size_t i = 20; i < header; ++i) ip.u8(0);
    ip.bytes(l4);
    const Bytes l3 = ip.take();

    ByteWriter eth(true);
    eth.bytes({0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2});
    for (auto tag : options.vlan_tags) eth.u16(tag).u16(0x0064);  // tag, then VLAN id 100
    if (options.pppoe) {
        // The PPPoE length covers the 2-byte PPP protocol field as well as the IP packet: 32 bytes
        // of IP give 34.
        eth.u16(options.ether_type.value_or(0x8864))
            .u8(0x11)
            .u8(options.pppoe_code)
            .u16(0x0001)
            .u16(static_cast<std::uint16_t>(l3.size() + 2))
            .u16(options.ppp_protocol);
    } else {
        eth.u16(options.ether_type.value_or(0x0800));
    }
    // No length field counts the trailer, so a reader can tell it from payload only by the IP
    // total length. Short frames are not padded to the Ethernet minimum.
    eth.bytes(l3).bytes(options.trailer);
    return eth.take();
}

struct PcapRecord {
    std::uint32_t ts_sec = 0;
    std::uint32_t ts_fraction = 0;  // in the file's unit
    Bytes data;
    // Changes only the captured-length field; the original length and the bytes written still
    // follow `data`.
    std::optional<std::uint32_t> captured_length{};  // default: data size
};

inline Bytes pcap_file(const std::vector<PcapRecord>& records, bool big_endian = false,
                       bool nanoseconds = false, std::uint32_t link_type = 1) {
    ByteWriter w(big_endian);
    // The magic number tells a reader both the byte order and the timestamp unit. ts_fraction is
    // written unconverted, so callers must supply it in the unit chosen here.
    w.u32(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4)
        .u16(2)
        .u16(4)
        .u32(0)
        .u32(0)
        .u32(262144)
        .u32(link_type);
    for (const auto& r : records) {
        w.u32(r.ts_sec)
            .u32(r.ts_fraction)
            .u32(r.captured_length.value_or(static_cast<std::uint32_t>(r.data.size())))
            .u32(static_cast<std::uint32_t>(r.data.size()))
            .bytes(r.data);
    }
    return w.take();
}

// Blocks land in call order and nothing checks it: a well-formed file needs section() first, then
// interface() before the packets that refer to it. Interface ids count from 0 within a section.
class PcapngWriter {
  public:
    explicit PcapngWriter(bool big_endian = false) : big_(big_endian) {}

    PcapngWriter& section() {
        // The block type reads the same in either byte order; the magic that follows reveals which
        // one is used. The two all-ones words mean the section length is unspecified.
        return block(0x0A0D0D0A,
                     body().u32(0x1A2B3C4D).u16(1).u16(0).u32(0xFFFFFFFF).u32(0xFFFFFFFF).take());
    }
    PcapngWriter& interface(std::uint16_t link_type = 1, std::uint32_t snaplen = 0,
                            std::optional<std::uint8_t> tsresol = std::nullopt) {
        ByteWriter b = body();
        b.u16(link_type).u16(0).u32(snaplen);
        // The timestamp-resolution option has a 1-byte value, padded to 4, and then the
        // end-of-options marker. Without it no options are written and readers assume
        // microseconds.
        if (tsresol) b.u16(9).u16(1).u8(*tsresol).pad4().u16(0).u16(0);
        return block(1, b.take());
    }
    PcapngWriter& enhanced(std::uint32_t interface_id, std::uint64_t timestamp, const Bytes& data,
                           std::optional<std::uint32_t> captured_length = std::nullopt) {
        // The timestamp goes out as two 32-bit halves, high half first in both byte orders.
        return block(6, body()
                            .u32(interface_id)
                            .u32(static_cast<std::uint32_t>(timestamp >> 32))
                            .u32(static_cast<std::uint32_t>(timestamp))
                            .u32(captured_length.value_or(static_cast<std::uint32_t>(data.size())))
                            .u32(static_cast<std::uint32_t>(data.size()))
                            .bytes(data)
                            .pad4()
                            .take());
    }
    PcapngWriter& simple(std::uint32_t original_length, const Bytes& data) {
        return block(3, body().u32(original_length).bytes(data).pad4().take());
    }
    // Any block; the lengths may be bent to build broken files.
    PcapngWriter& block(std::uint32_t type, const Bytes& block_body,
                        std::optional<std::uint32_t> total = std::nullopt,
                        std::optional<std::uint32_t> trailer = std::nullopt) {
        // The 12 covers the type and the two copies of the length: a 16-byte body gives 28. The
        // body is not padded here, so callers must pass a multiple of 4 for a valid block.
        const auto length = static_cast<std::uint32_t>(block_body.size() + 12);
        ByteWriter w = body();
        w.u32(type).u32(total.value_or(length)).bytes(block_body).u32(trailer.value_or(length));
        const Bytes b = w.take();
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    PcapngWriter& raw(const Bytes& b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    Bytes take() { return std::move(out_); }

  private:
    ByteWriter body() const { return ByteWriter(big_); }

    bool big_;
    Bytes out_;
};

// Stages a whole conversation as a classic pcap file (little-endian,
// microseconds, Ethernet), one IPv4 TCP segment or UDP datagram per call.
// TCP segments of a direction follow each other in sequence unless a test
// places one itself.
struct Endpoint {
    std::array<std::uint8_t, 4> ip;
    std::uint16_t port = 0;
};

class CaptureWriter {
  public:
    static constexpr std::uint64_t kStartUs = 1700000000000000;

    void tcp(const Endpoint& from, const Endpoint& to, std::string_view text, double at_ms) {
        tcp(from, to, Bytes(text.begin(), text.end()), at_ms);
    }
    void tcp(const Endpoint& from, const Endpoint& to, const Bytes& payload, double at_ms) {
        // The first segment of a direction starts at sequence number 1.
        const auto next = next_seq_.find(direction_key(from, to));
        tcp_segment(from, to, payload, at_ms, next == next_seq_.end() ? 1 : next->second);
    }
    // A segment at a given sequence number; the direction then continues after it.
    void tcp_segment(const Endpoint& from, const Endpoint& to, const Bytes& payload, double at_ms,
                     std::uint32_t seq, std::uint8_t flags = 0x18, std::uint32_t ack = 0) {
        FrameOptions options;
        options.tcp_seq = seq;
        options.tcp_flags = flags;
        options.tcp_ack = ack;
        const std::uint32_t taken = (flags & 0x03) != 0 ? 1 : 0;  // SYN and FIN take one number
        // A SYN without payload at 999 makes the next number 1000. Replaying an older segment
        // moves the counter back too, so later tcp() calls continue from there. The sum wraps at
        // 32 bits, as TCP's does.
        next_seq_[direction_key(from, to)] =
            seq + static_cast<std::uint32_t>(payload.size()) + taken;
        frame(from, to, payload, at_ms, 6, options);
    }
    void udp(const Endpoint& from, const Endpoint& to, const Bytes& payload, double at_ms) {
        frame(from, to, payload, at_ms, 17, FrameOptions{});
    }

    Bytes bytes() const { return pcap_file(records_); }

  private:
    using DirectionKey = std::tuple<std::array<std::uint8_t, 4>, std::uint16_t,
                                    std::array<std::uint8_t, 4>, std::uint16_t>;
    // Ordered from sender to receiver, so the replies of a connection have their own counter.
    static DirectionKey direction_key(const Endpoint& from, const Endpoint& to) {
        return {from.ip, from.port, to.ip, to.port};
    }

    void frame(const Endpoint& from, const Endpoint& to, const Bytes& payload, double at_ms,
               std::uint8_t protocol, FrameOptions options) {
        options.protocol = protocol;
        options.src = from.ip;
        options.dst = to.ip;
        options.src_port = from.port;
        options.dst_port = to.port;
        options.payload = payload;
        // at_ms must not be negative. 1.5 adds 1500 microseconds, giving second 1700000000 and
        // fraction 1500; anything finer than a microsecond is dropped.
        const std::uint64_t ts_us = kStartUs + static_cast<std::uint64_t>(at_ms * 1000.0);
        // Records keep call order and are not sorted by time, so a test can stage packets that go
        // back in time.
        records_.push_back(PcapRecord{static_cast<std::uint32_t>(ts_us / 1000000),
                                      static_cast<std::uint32_t>(ts_us % 1000000),
                                      build_frame(options)});
    }

    std::vector<PcapRecord> records_;
    std::map<DirectionKey, std::uint32_t> next_seq_;  // next sequence number per direction
};

// One RTSP interleaved frame: "$", channel, big-endian length, packet.
inline Bytes interleaved(std::uint8_t channel, const Bytes& packet) {
    // Built by appending into reserved room: g++ 12 at -O2 takes a
    // four-byte initializer list followed by an insert for an overflow.
    Bytes out;
    out.reserve(4 + packet.size());
    ByteWriter header(true);
    // The length field has 16 bits, so a packet must stay within 65535 bytes. 300 bytes give 01 2C
    // and a 304-byte result.
    header.u8('$').u8(channel).u16(static_cast<std::uint16_t>(packet.size()));
    for (const std::uint8_t b : header.take()) out.push_back(b);
    for (const std::uint8_t b : packet) out.push_back(b);
    return out;
}

}  // namespace ondrel::test_support
