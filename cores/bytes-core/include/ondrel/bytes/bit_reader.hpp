#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::bytes {

// Most-significant-bit-first reader; a read past the last byte fails and
// leaves the position unspecified.
class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] std::optional<std::uint32_t> read_bits(unsigned count);  // count <= 32
    [[nodiscard]] std::optional<bool> read_flag();
    [[nodiscard]] bool skip_bits(std::size_t count);
    // Unsigned and signed exp-Golomb codes of at most 32 bits.
    [[nodiscard]] std::optional<std::uint32_t> read_ue();
    [[nodiscard]] std::optional<std::int32_t> read_se();
    // Skips one signed exp-Golomb value without forming it.
    [[nodiscard]] bool skip_se();
    [[nodiscard]] std::size_t position() const { return position_; }

  private:
    [[nodiscard]] std::optional<unsigned> count_leading_zeros();

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace ondrel::bytes
