/*
 * Remembers the last kCapacity sequence numbers in a ring, searched linearly while there are few
 * and through a 65536-bit map once more than kSmall are held.
 */
#include <ondrel/media/sequence_window.hpp>

#include <algorithm>

namespace ondrel::media {

bool SequenceWindow::contains(std::uint16_t sequence) const {
    if (bitmap_.empty()) return std::find(order_.begin(), order_.end(), sequence) != order_.end();
    return (bitmap_[sequence / 64] >> (sequence % 64)) & 1u;
}

// The caller must rule out a number already held, as record_packet does with contains: evicting
// one of two copies would clear the bit of the other.
void SequenceWindow::insert(std::uint16_t sequence) {
    if (order_.size() < kCapacity) {
        order_.push_back(sequence);
        if (!bitmap_.empty()) {
            mark(sequence, true);
        } else if (order_.size() > kSmall) {
            bitmap_.assign(65536 / 64, 0);
            for (std::uint16_t held : order_) mark(held, true);
        }
        return;
    }
    mark(order_[oldest_], false);
    order_[oldest_] = sequence;
    oldest_ = (oldest_ + 1) % kCapacity;
    mark(sequence, true);
}

}  // namespace ondrel::media
