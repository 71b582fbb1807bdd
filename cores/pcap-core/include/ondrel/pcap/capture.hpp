#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::pcap {

enum class CaptureFormat { Pcap, Pcapng };

// "pcap" or "pcapng", as the import writes it.
const char* capture_format_name(CaptureFormat format);

// TCP header flags the reassembly of a capture looks at.
inline constexpr std::uint8_t kTcpFin = 0x01;
inline constexpr std::uint8_t kTcpSyn = 0x02;
inline constexpr std::uint8_t kTcpRst = 0x04;
inline constexpr std::uint8_t kTcpAck = 0x10;

// One TCP segment or UDP datagram payload of an IPv4 frame.
//
// `payload` views the bytes owned by the CaptureFile it came from: a packet
// copied out of the file stays valid only while that file (or a copy of it)
// lives.
struct CapturedPacket {
    std::span<const std::uint8_t> payload;  // never empty, but in TCP control segments
    std::uint64_t timestamp_us = 0;         // since 1970-01-01
    std::uint32_t src_ip = 0;               // header bytes in wire order
    std::uint32_t dst_ip = 0;
    std::uint16_t src_port = 0;
    std::uint16_t dst_port = 0;
    bool is_udp = false;
    // TCP only: sequence and acknowledgement numbers and the flag byte.
    std::uint32_t tcp_seq = 0;
    std::uint32_t tcp_ack = 0;
    std::uint8_t tcp_flags = 0;
};

struct CaptureFile {
    std::vector<CapturedPacket> packets;
    std::uint64_t frame_count = 0;  // packet records or packet blocks read, kept or not
    CaptureFormat format = CaptureFormat::Pcap;
    // The whole file, once; every payload above points into it. Copies of the
    // CaptureFile share it, so their payloads stay valid too.
    std::shared_ptr<const void> storage;
};

// Files above this size are refused before any memory is taken for them (by
// the whole-list read; a CaptureStream takes any size).
inline constexpr std::uint64_t kDefaultMaxCaptureBytes = std::uint64_t{4} << 30;

// Parses a capture held in memory; the bytes become the file's storage.
[[nodiscard]] tl::expected<CaptureFile, std::string> read_capture_file(
    std::vector<std::uint8_t> bytes);

// Reads the file through a CaptureStream and keeps every packet, each payload
// copied once. Errors on the file itself read "failed to read {path}: {reason}".
[[nodiscard]] tl::expected<CaptureFile, std::string> read_capture_file(
    const std::filesystem::path& path, std::uint64_t max_bytes = kDefaultMaxCaptureBytes);

// Parses bytes the caller keeps alive: payloads view `bytes` directly and the
// result's storage is empty. For callers that own a buffer already.
[[nodiscard]] tl::expected<CaptureFile, std::string> parse_capture_bytes(
    std::span<const std::uint8_t> bytes);

}  // namespace ondrel::pcap
