#include "ondrel/capture/held_first_packets.hpp"

#include <utility>

namespace ondrel::capture {

std::optional<std::uint32_t> HeldFirstPackets::hold(std::uint32_t ssrc, HeldRtpPacket packet) {
    std::optional<std::uint32_t> left;
    while (held_.size() >= kMaxHeld && !order_.empty()) {
        const std::uint32_t oldest = order_.front();
        order_.pop_front();
        if (held_.erase(oldest) != 0) left = oldest;
    }
    held_.emplace(ssrc, std::move(packet));
    order_.push_back(ssrc);
    // Released SSRCs leave their entries behind: swept once they are as many
    // as the places, so the list stays within twice the store.
    if (order_.size() > 2 * kMaxHeld) {
        std::erase_if(order_, [this](std::uint32_t held) { return !held_.contains(held); });
    }
    return left;
}

std::optional<HeldRtpPacket> HeldFirstPackets::release(std::uint32_t ssrc) {
    const auto found = held_.find(ssrc);
    if (found == held_.end()) return std::nullopt;
    std::optional<HeldRtpPacket> packet(std::move(found->second));
    held_.erase(found);
    return packet;
}

}  // namespace ondrel::capture
