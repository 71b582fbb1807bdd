#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ondrel::media {

// The last `kCapacity` distinct RTP sequence numbers, oldest dropped first.
// Storage grows with use: a stream of a few packets costs a few bytes, and
// only a stream past `kSmall` entries gets the 8 KiB membership bitmap, so a
// flood of one-packet SSRCs cannot make each new stream cost kilobytes.
class SequenceWindow {
  public:
    static constexpr std::size_t kCapacity = 2048;
    static constexpr std::size_t kSmall = 32;

    // The full window's paths are inline: they are what a long stream takes
    // for every packet.
    bool contains(std::uint16_t sequence) const {
        if (bitmap_.empty()) return contains_small(sequence);
        return (bitmap_[sequence / 64] >> (sequence % 64)) & 1u;
    }
    // Adds a sequence number not yet held, dropping the oldest beyond capacity.
    void insert(std::uint16_t sequence) {
        if (order_.size() < kCapacity) {
            insert_growing(sequence);
            return;
        }
        mark(order_[oldest_], false);
        order_[oldest_] = sequence;
        oldest_ = (oldest_ + 1) % kCapacity;
        mark(sequence, true);
    }
    std::size_t size() const { return order_.size(); }
    // Heap bytes held, for checking that storage follows use.
    std::size_t heap_bytes() const {
        return order_.capacity() * sizeof(std::uint16_t) +
               bitmap_.capacity() * sizeof(std::uint64_t);
    }

  private:
    bool contains_small(std::uint16_t sequence) const;
    void insert_growing(std::uint16_t sequence);
    void mark(std::uint16_t sequence, bool held) {
        const std::uint64_t bit = std::uint64_t{1} << (sequence % 64);
        if (held) {
            bitmap_[sequence / 64] |= bit;
        } else {
            bitmap_[sequence / 64] &= ~bit;
        }
    }

    std::vector<std::uint16_t> order_;  // FIFO; a ring once full
    std::size_t oldest_ = 0;
    std::vector<std::uint64_t> bitmap_;  // one bit per sequence number, once past kSmall
};

}  // namespace ondrel::media
