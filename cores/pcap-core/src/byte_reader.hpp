/*
 * Reads bytes and 16- and 32-bit integers at given offsets of a byte span, in the byte order set
 * at construction. Each accessor asks fits first and returns nullopt on a miss, so load can index
 * without checks of its own. The span is a view, so the bytes must outlive the reader and the
 * slices it hands out.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::pcap {

enum class ByteOrder { Little, Big };

// Bounds-checked reads of fixed-size integers out of a byte span. Every read
// names its offset and gives nothing when the field does not fit.
class ByteReader {
  public:
    ByteReader(std::span<const std::uint8_t> bytes, ByteOrder order)
        : bytes_(bytes), order_(order) {}

    std::size_t size() const { return bytes_.size(); }
    // Written as a subtraction so that a huge length cannot wrap the sum: with 10 bytes and offset
    // 4, a length above 6 fails however large it is.
    bool fits(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    std::optional<std::uint8_t> u8(std::size_t offset) const {
        if (!fits(offset, 1)) return std::nullopt;
        return bytes_[offset];
    }
    std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!fits(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(load(offset, 2));
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!fits(offset, 4)) return std::nullopt;
        return static_cast<std::uint32_t>(load(offset, 4));
    }
    std::optional<std::span<const std::uint8_t>> slice(std::size_t offset,
                                                       std::size_t length) const {
        if (!fits(offset, length)) return std::nullopt;
        return bytes_.subspan(offset, length);
    }

  private:
    std::uint64_t load(std::size_t offset, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Visits the most significant byte first. For little-endian u16 at offset 4 that is
            // byte 5, then byte 4.
            const std::size_t at = order_ == ByteOrder::Big ? offset + i : offset + width - 1 - i;
            value = (value << 8) | bytes_[at];
        }
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    ByteOrder order_;
};

}  // namespace ondrel::pcap
