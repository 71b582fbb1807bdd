#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace ondrel::capture {

// The first packet of an SSRC that carried no payload (a client's NAT hole
// punch, a keep-alive), kept until the SSRC shows whether it sends more.
// Only the fixed header is kept: without payload, the CSRCs, extension and
// padding change no figure.
struct HeldRtpPacket {
    std::array<std::uint8_t, 12> header{};
    std::string id;
    std::string received_at;
    double offset_ms = 0.0;
    std::chrono::microseconds arrival{0};
    std::uint8_t channel = 0;
};

// Packets without payload whose SSRC sent nothing before them. A lone one is
// no stream; one whose SSRC sends again is that stream's first packet. At
// most kMaxHeld wait at a time: a new one takes the place of the one that has
// waited longest, so that a full store never keeps a later SSRC from
// becoming a stream.
class HeldFirstPackets {
  public:
    static constexpr std::size_t kMaxHeld = 1024;

    [[nodiscard]] bool empty() const { return held_.empty(); }
    [[nodiscard]] std::size_t size() const { return held_.size(); }
    // Keeps the packet. When kMaxHeld already wait, the oldest leaves to
    // make room: its SSRC is returned.
    [[nodiscard]] std::optional<std::uint32_t> hold(std::uint32_t ssrc, HeldRtpPacket packet);
    // The packet held for the SSRC, which no longer waits.
    [[nodiscard]] std::optional<HeldRtpPacket> release(std::uint32_t ssrc);

  private:
    std::unordered_map<std::uint32_t, HeldRtpPacket> held_;
    // SSRCs in the order they were held, oldest first. A released SSRC stays
    // until it reaches the front or the entries are swept.
    std::deque<std::uint32_t> order_;
};

}  // namespace ondrel::capture
