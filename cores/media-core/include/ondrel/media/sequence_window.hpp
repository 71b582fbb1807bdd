#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ondrel::media {

// The last `kCapacity` distinct RTP sequence numbers, oldest dropped first.
// Storage grows with the number of entries held, so a stream that sends a
// single packet costs a few bytes, never the full window.
class SequenceWindow {
public:
    static constexpr std::size_t kCapacity = 2048;

    bool contains(std::uint16_t sequence) const;
    // Adds a sequence number not yet held, dropping the oldest beyond capacity.
    void insert(std::uint16_t sequence);
    std::size_t size() const { return order_.size(); }

private:
    static constexpr std::uint32_t kEmpty = 0x10000;

    std::size_t slot_of(std::uint16_t sequence) const;
    void place(std::uint16_t sequence);
    void erase(std::uint16_t sequence);
    void grow();

    std::vector<std::uint16_t> order_;  // FIFO; a ring once full
    std::size_t oldest_ = 0;
    std::vector<std::uint32_t> slots_;  // open addressing, linear probing
};

}  // namespace ondrel::media
