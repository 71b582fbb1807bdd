#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <ondrel/bytes/bit_reader.hpp>

namespace ondrel::media {

// The bit reader with the one SPS structure it has to step over.
class SpsBitReader : public bytes::BitReader {
  public:
    using bytes::BitReader::BitReader;

    // Skips one scaling list of 16 or 64 entries.
    [[nodiscard]] bool skip_scaling_list(unsigned size);
};

// Frame rate from the VUI timing; the reader stands at vui_parameters_present_flag.
[[nodiscard]] std::optional<double> parse_h264_vui(SpsBitReader& reader);

}  // namespace ondrel::media
