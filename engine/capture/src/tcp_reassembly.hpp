#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace ondrel::capture
