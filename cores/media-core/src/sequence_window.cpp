#include <ondrel/media/sequence_window.hpp>

#include <bit>

namespace ondrel::media {

// Fibonacci hashing spreads both runs of consecutive numbers and numbers that
// differ by powers of two over the table.
std::size_t SequenceWindow::slot_of(std::uint16_t sequence) const {
    const std::uint32_t mixed = (static_cast<std::uint32_t>(sequence) * 40503u) & 0xFFFFu;
    return mixed >> (16 - std::countr_zero(slots_.size()));
}

bool SequenceWindow::contains(std::uint16_t sequence) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(sequence);; i = (i + 1) & mask) {
        if (slots_[i] == kEmpty) return false;
        if (slots_[i] == sequence) return true;
    }
}

void SequenceWindow::place(std::uint16_t sequence) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot_of(sequence);
    while (slots_[i] != kEmpty) i = (i + 1) & mask;
    slots_[i] = sequence;
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void SequenceWindow::erase(std::uint16_t sequence) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slot_of(sequence);
    while (slots_[hole] != sequence) {
        if (slots_[hole] == kEmpty) return;
        hole = (hole + 1) & mask;
    }
    slots_[hole] = kEmpty;
    for (std::size_t i = (hole + 1) & mask; slots_[i] != kEmpty; i = (i + 1) & mask) {
        const std::size_t home = slot_of(static_cast<std::uint16_t>(slots_[i]));
        // Move the entry into the hole unless its home lies cyclically in (hole, i].
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!stays) {
            slots_[hole] = slots_[i];
            slots_[i] = kEmpty;
            hole = i;
        }
    }
}

void SequenceWindow::grow() {
    const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
    std::vector<std::uint32_t> old(capacity, kEmpty);
    old.swap(slots_);
    for (std::uint32_t value : old) {
        if (value != kEmpty) place(static_cast<std::uint16_t>(value));
    }
}

void SequenceWindow::insert(std::uint16_t sequence) {
    if (order_.size() < kCapacity) {
        // Keep the load at most one half so probes stay short.
        if ((order_.size() + 1) * 2 > slots_.size()) grow();
        order_.push_back(sequence);
        place(sequence);
        return;
    }
    erase(order_[oldest_]);
    order_[oldest_] = sequence;
    oldest_ = (oldest_ + 1) % kCapacity;
    place(sequence);
}

}  // namespace ondrel::media
