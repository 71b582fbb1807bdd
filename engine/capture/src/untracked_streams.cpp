#include "ondrel/capture/untracked_streams.hpp"

#include <optional>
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

UntrackedStreams::Kind UntrackedStreams::kind_of(std::uint32_t ssrc, std::size_t& slot) const {
    if (ssrc == 0) return zero_;
    if (slots_.empty()) return Kind::none;
    slot = slot_of(ssrc);
    if (slots_[slot] != ssrc) return Kind::none;
    return !lone_slots_.empty() && lone_slots_[slot] ? Kind::lone : Kind::untracked;
}

bool UntrackedStreams::contains(std::uint32_t ssrc) const {
    std::size_t slot = 0;
    return kind_of(ssrc, slot) != Kind::none;
}

void UntrackedStreams::grow() {
    std::vector<std::uint32_t> old = std::move(slots_);
    std::vector<bool> old_lone = std::move(lone_slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
    lone_slots_.assign(old_lone.empty() ? 0 : slots_.size(), false);
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i] == 0) continue;
        const std::size_t slot = slot_of(old[i]);
        slots_[slot] = old[i];
        if (!old_lone.empty() && old_lone[i]) lone_slots_[slot] = true;
    }
}

UntrackedStreams::Room UntrackedStreams::make_room() {
    // Kept at most half full, so a search ends soon.
    if ((stored_ + 1) * 2 <= slots_.size()) return Room::kept;
    if (slots_.size() >= 2 * kMaxCountedSsrcs) {
        saturated_ = true;
        return Room::none;
    }
    grow();
    return Room::grown;
}

// Where a new SSRC goes, found by the search that missed it unless the table
// had to grow first; none when the table is full.
std::optional<std::size_t> UntrackedStreams::place_for(std::uint32_t ssrc, std::size_t missed_at) {
    switch (make_room()) {
        case Room::kept:
            return missed_at;
        case Room::grown:
            return slot_of(ssrc);
        case Room::none:
            break;
    }
    return std::nullopt;
}

void UntrackedStreams::add_packet(std::uint32_t ssrc) {
    ++packets_;
    std::size_t slot = 0;
    const Kind kind = kind_of(ssrc, slot);
    if (kind == Kind::untracked) return;
    ++streams_;
    if (kind == Kind::lone) {
        // Its lone packet was its first: both are this stream's now.
        --lone_;
        ++packets_;
        if (ssrc == 0) {
            zero_ = Kind::untracked;
        } else {
            lone_slots_[slot] = false;
        }
        return;
    }
    if (ssrc == 0) {
        zero_ = Kind::untracked;
        return;
    }
    const auto place = place_for(ssrc, slot);
    if (!place) {
        --streams_;  // uncounted: the count becomes a lower bound
        return;
    }
    slots_[*place] = ssrc;
    ++stored_;
}

void UntrackedStreams::add_lone(std::uint32_t ssrc) {
    std::size_t slot = 0;
    if (kind_of(ssrc, slot) != Kind::none) {
        // Counted here already: this packet is not its SSRC's only one.
        add_packet(ssrc);
        return;
    }
    ++lone_;
    if (ssrc == 0) {
        zero_ = Kind::lone;
        return;
    }
    const auto place = place_for(ssrc, slot);
    if (!place) return;
    if (lone_slots_.empty()) lone_slots_.assign(slots_.size(), false);
    slots_[*place] = ssrc;
    lone_slots_[*place] = true;
    ++stored_;
}

}  // namespace ondrel::capture
