#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::media {

// Most-significant-bit-first reader over RBSP bytes; a read past the last
// byte fails and leaves the position unspecified.
class SpsBitReader {
  public:
    explicit SpsBitReader(std::span<const std::uint8_t> rbsp) : bytes_(rbsp) {}

    std::optional<std::uint32_t> read_bits(unsigned count);  // count <= 32
    std::optional<bool> read_flag();
    bool skip_bits(std::size_t count);
    std::optional<std::uint32_t> read_ue();
    // Skips one signed exp-Golomb value.
    bool read_se();
    // Skips one scaling list of 16 or 64 entries.
    bool skip_scaling_list(unsigned size);
    std::size_t position() const { return position_; }

  private:
    std::optional<unsigned> count_leading_zeros();
    std::optional<std::int32_t> read_se_value();

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Frame rate from the VUI timing; the reader stands at vui_parameters_present_flag.
std::optional<double> parse_h264_vui(SpsBitReader& reader);

}  // namespace ondrel::media
