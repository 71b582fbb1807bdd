#pragma once

#include <array>
#include <chrono>
#include <cstdint>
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
// most kMaxHeld wait at a time; the ones past that are counted as lone.
class HeldFirstPackets {
  public:
    static constexpr std::size_t kMaxHeld = 1024;

    [[nodiscard]] bool empty() const { return held_.empty(); }
    // Keeps the packet, or counts it as lone when kMaxHeld already wait.
    void hold(std::uint32_t ssrc, HeldRtpPacket packet);
    // The packet held for the SSRC, which no longer waits.
    [[nodiscard]] std::optional<HeldRtpPacket> release(std::uint32_t ssrc);
    // Packets that started no stream: the ones still held and the ones
    // that found no room.
    [[nodiscard]] std::uint64_t lone() const { return held_.size() + unheld_; }

  private:
    std::unordered_map<std::uint32_t, HeldRtpPacket> held_;
    std::uint64_t unheld_ = 0;
};

}  // namespace ondrel::capture
