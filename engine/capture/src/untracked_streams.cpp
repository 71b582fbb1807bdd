#include "ondrel/capture/untracked_streams.hpp"

#include <random>

namespace ondrel::capture {
namespace {

constexpr std::size_t kFirstSlots = 1024;

// The SSRCs come from the capture: a seed it cannot know keeps crafted values
// from piling onto one run of slots.
std::uint32_t mix(std::uint32_t value, std::uint32_t seed) {
    std::uint32_t h = value ^ seed;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

}  // namespace

UntrackedStreams::UntrackedStreams() : seed_(std::random_device{}()) {}

std::size_t UntrackedStreams::slot_of(std::uint32_t ssrc) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = mix(ssrc, seed_) & mask;
    while (slots_[slot] != 0 && slots_[slot] != ssrc) slot = (slot + 1) & mask;
    return slot;
}

void UntrackedStreams::grow() {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
    for (const std::uint32_t ssrc : old) {
        if (ssrc != 0) slots_[slot_of(ssrc)] = ssrc;
    }
}

void UntrackedStreams::add_packet(std::uint32_t ssrc) {
    ++packets_;
    if (ssrc == 0) {
        if (!zero_seen_) ++streams_;
        zero_seen_ = true;
        return;
    }
    // Kept at most half full, so a search ends soon.
    const std::uint64_t stored = streams_ - (zero_seen_ ? 1 : 0);
    if ((stored + 1) * 2 > slots_.size()) {
        if (slots_.size() >= 2 * kMaxCountedSsrcs) {
            if (slots_[slot_of(ssrc)] != ssrc) saturated_ = true;
            return;
        }
        grow();
    }
    const std::size_t slot = slot_of(ssrc);
    if (slots_[slot] == ssrc) return;
    slots_[slot] = ssrc;
    ++streams_;
}

}  // namespace ondrel::capture
