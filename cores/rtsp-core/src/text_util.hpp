#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Small text helpers shared by the RTSP parsers.
namespace ondrel::rtsp::detail {

// Lines of a text: cut after each LF, drop the LF and one CR before it; a
// last piece without LF counts when it is not empty.
std::vector<std::string_view> split_lines(std::string_view text);

std::string_view as_chars(std::span<const std::uint8_t> bytes);

}  // namespace ondrel::rtsp::detail
