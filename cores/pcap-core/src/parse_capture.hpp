#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/pcap/capture.hpp"

namespace ondrel::pcap {

// parse_capture_bytes, with the file's name (when there is one) in the error
// given when the packet list cannot be allocated.
[[nodiscard]] tl::expected<CaptureFile, std::string> parse_capture(
    std::span<const std::uint8_t> bytes, std::string_view file_name);

}  // namespace ondrel::pcap
