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

// A busy host or a mirror port may capture a segment after the peer's
// acknowledgement of it. A gap the peer has acknowledged stays open for
// segments the capture shows within this distance of that acknowledgement:
// this many bytes of the direction and this much capture time. Past either,
// the capture lost the bytes and the gap is given up.
struct LateSegmentBound {
    std::uint64_t bytes = 0;
    std::uint64_t microseconds = 0;
};
inline constexpr LateSegmentBound kLateTcpSegmentBound{.bytes = 256 * 1024,
                                                       .microseconds = 500'000};

// Puts a segment of the direction in sequence order and appends to `runs`
// every run of bytes that now continues the stream, oldest first. Bytes
// already delivered are dropped; a SYN with a new initial number starts a new
// stream. Runs view the packet's payload or segments the state keeps until
// its next step.
void order_tcp_segment(TcpStreamBuffer& buffer, const pcap::CapturedPacket& packet, bool known,
                       std::vector<TcpRun>& runs);

// The peer acknowledged everything before `ack`, in a packet captured at
// `timestamp_us`: a gap below it is one the capture missed, given up once the
// late-segment bound has passed.
void note_peer_ack(TcpStreamBuffer& buffer, std::uint32_t ack, std::uint64_t timestamp_us,
                   std::vector<TcpRun>& runs);

// The end of the capture: every gap is given up and the held data released.
void release_held_segments(TcpStreamBuffer& buffer, std::vector<TcpRun>& runs);

// The connection of the last segment: its direction's buffer, the reverse's
// (null while that has none) and whether it is known to carry RTSP, so that a
// segment of the same connection as the one before walks no tree. Buffers are
// never removed and keep their place in the map; the counts tell when a
// buffer or an RTSP flow was added since, which makes the memo stale.
struct TcpConnectionMemo {
    TcpDirection direction;
    TcpStreamBuffer* buffer = nullptr;  // null: nothing remembered
    TcpStreamBuffer* reverse = nullptr;
    std::size_t buffers = 0;  // tcp_buffers.size() when taken
    bool known = false;
    std::size_t flows = SIZE_MAX;  // rtsp_flows.size() when `known` was taken
};

// Lists reused from packet to packet, and the memo of the last connection.
struct TcpReplayScratch {
    std::vector<TcpRun> runs;
    std::vector<CaptureItem> items;
    TcpConnectionMemo last;
};

}  // namespace ondrel::capture
