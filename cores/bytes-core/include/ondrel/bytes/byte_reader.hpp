#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        return load<std::uint16_t>(offset);
    }
    [[nodiscard]] std::optional<std::int16_t> i16(std::size_t offset) const {
        const auto value = u16(offset);
        if (!value) return std::nullopt;
        return static_cast<std::int16_t>(*value);
    }
    [[nodiscard]] std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!fits(offset, 4)) return std::nullopt;
        return load<std::uint32_t>(offset);
    }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> slice(std::size_t offset,
                                                                     std::size_t length) const {
        if (!fits(offset, length)) return std::nullopt;
        return bytes_.subspan(offset, length);
    }

    [[nodiscard]] std::optional<std::uint64_t> u64(std::size_t offset) const {
        if (!fits(offset, 8)) return std::nullopt;
        return load<std::uint64_t>(offset);
    }

  private:
    // One load of the field and a byte swap when its order is not the
    // machine's: per-packet parsers read many fields.
    template <class T>
    T load(std::size_t offset) const {
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        const bool native = (order_ == ByteOrder::Big) == (std::endian::native == std::endian::big);
        return native ? value : swapped(value);
    }
    static std::uint16_t swapped(std::uint16_t value) { return __builtin_bswap16(value); }
    static std::uint32_t swapped(std::uint32_t value) { return __builtin_bswap32(value); }
    static std::uint64_t swapped(std::uint64_t value) { return __builtin_bswap64(value); }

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
