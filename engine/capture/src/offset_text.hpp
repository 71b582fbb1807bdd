#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ondrel::capture {

// The "+{:.3}ms" text of capture offsets, written into a buffer kept across
// packets. The packets of a burst share their whole milliseconds, so mostly
// only the three decimals are written again.
class OffsetText {
  public:
    // Valid until the next call.
    [[nodiscard]] std::string_view of(double offset_ms);
    // The same for an offset of whole microseconds, without the float.
    [[nodiscard]] std::string_view of_micros(std::uint64_t offset_us);

  private:
    std::string_view whole_micros(std::uint64_t offset_us);
    // Adds one to the whole milliseconds in the text; false (and no prefix)
    // when that needs one digit more.
    bool step_whole_ms();

    std::array<char, 48> text_{};
    std::size_t prefix_ = 0;                                              // length of "+{whole}."
    std::uint64_t whole_ms_ = std::numeric_limits<std::uint64_t>::max();  // max: no prefix
};

}  // namespace ondrel::capture
