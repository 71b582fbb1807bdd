#include "ondrel/capture/held_first_packets.hpp"

#include <utility>

namespace ondrel::capture {

void HeldFirstPackets::hold(std::uint32_t ssrc, HeldRtpPacket packet) {
    if (held_.size() >= kMaxHeld) {
        ++unheld_;
        return;
    }
    held_.emplace(ssrc, std::move(packet));
}

std::optional<HeldRtpPacket> HeldFirstPackets::release(std::uint32_t ssrc) {
    const auto found = held_.find(ssrc);
    if (found == held_.end()) return std::nullopt;
    std::optional<HeldRtpPacket> packet(std::move(found->second));
    held_.erase(found);
    return packet;
}

}  // namespace ondrel::capture
