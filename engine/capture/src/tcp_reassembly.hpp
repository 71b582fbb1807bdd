#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <ondrel/pcap/capture.hpp>

#include "capture_replay.hpp"

namespace ondrel::capture {

// One unit cut from a TCP direction: an interleaved frame (channel and payload)
// or a whole RTSP message. The bytes lie either in the segment's payload or in
// the direction's buffer (offsets valid until compact_tcp_buffer).
struct CaptureItem {
    bool interleaved = false;
    std::uint8_t channel = 0;
    bool in_payload = false;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Appends a segment's payload and cuts every whole unit from the buffer.
// `known` tells whether the direction is known to carry RTSP; cutting a message
// makes it known for the rest of the call.
void cut_capture_items(TcpStreamBuffer& buffer, std::span<const std::uint8_t> payload, bool known,
                       std::vector<CaptureItem>& items);

// Frees the consumed front of the buffer once the items have been handled.
void compact_tcp_buffer(TcpStreamBuffer& buffer);

// A run of bytes that continues a direction's stream, and the capture time it
// counts from.
struct TcpRun {
    std::span<const std::uint8_t> bytes;
    std::uint64_t timestamp_us = 0;
};

// A TCP direction holds at most this much data ahead of a gap before it gives
// the gap up. A connection not known to carry RTSP holds far less: other
// traffic in the capture must not take memory for its own losses.
inline constexpr std::size_t kMaxHeldTcpBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHeldOtherTcpBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxHeldTcpSegments = 4096;

// Puts a segment of the direction in sequence order and appends to `runs`
// every run of bytes that now continues the stream, oldest first. Bytes
// already delivered are dropped; a SYN with a new initial number starts a new
// stream. Runs view the packet's payload or segments the state keeps until
// its next step.
void order_tcp_segment(TcpStreamBuffer& buffer, const pcap::CapturedPacket& packet, bool known,
                       std::vector<TcpRun>& runs);

// The peer acknowledged everything before `ack`: a gap below it is one the
// capture missed, so it is given up at once.
void note_peer_ack(TcpStreamBuffer& buffer, std::uint32_t ack, std::vector<TcpRun>& runs);

// The end of the capture: every gap is given up and the held data released.
void release_held_segments(TcpStreamBuffer& buffer, std::vector<TcpRun>& runs);

// Lists reused from packet to packet.
struct TcpReplayScratch {
    std::vector<TcpRun> runs;
    std::vector<CaptureItem> items;
};

}  // namespace ondrel::capture
