#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::bytes {

enum class ByteOrder { Little, Big };

// Bounds-checked reads of fixed-size integers out of a byte span. Every read
// names its offset and gives nothing when the field does not fit.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, ByteOrder order = ByteOrder::Big)
        : bytes_(bytes), order_(order) {}

    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] bool fits(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    [[nodiscard]] std::optional<std::uint8_t> u8(std::size_t offset) const {
        if (!fits(offset, 1)) return std::nullopt;
        return bytes_[offset];
    }
    [[nodiscard]] std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!fits(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(load(offset, 2));
    }
    [[nodiscard]] std::optional<std::int16_t> i16(std::size_t offset) const {
        const auto value = u16(offset);
        if (!value) return std::nullopt;
        return static_cast<std::int16_t>(*value);
    }
    [[nodiscard]] std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!fits(offset, 4)) return std::nullopt;
        return static_cast<std::uint32_t>(load(offset, 4));
    }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> slice(std::size_t offset,
                                                                     std::size_t length) const {
        if (!fits(offset, length)) return std::nullopt;
        return bytes_.subspan(offset, length);
    }

    [[nodiscard]] std::optional<std::uint64_t> u64(std::size_t offset) const {
        if (!fits(offset, 8)) return std::nullopt;
        return load(offset, 8);
    }

  private:
    std::uint64_t load(std::size_t offset, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t at = order_ == ByteOrder::Big ? offset + i : offset + width - 1 - i;
            value = (value << 8) | bytes_[at];
        }
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    ByteOrder order_;
};

// Big-endian reads for callers that checked the length already, such as a
// per-packet path that tested the whole header once.
[[nodiscard]] inline std::uint16_t load_be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}
[[nodiscard]] inline std::uint32_t load_be32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

}  // namespace ondrel::bytes
