#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::rtsp {

// Readings of a message's raw bytes, before any parsing, for messages found in
// a recording where nothing is known about them yet. Invalid UTF-8 reads as
// U+FFFD; a line ends after a line feed, dropped with one carriage return
// before it.

// Value of the first "Name: value" line, name compared ignoring ASCII case;
// the start line and body lines take part like any other line.
[[nodiscard]] std::optional<std::string> raw_header_value(std::span<const std::uint8_t> bytes,
                                                          std::string_view name);

// First word of the first line: the method of a request.
[[nodiscard]] std::optional<std::string> request_line_method(std::span<const std::uint8_t> bytes);

// Second word of the first line: the Request-URI of a request.
[[nodiscard]] std::optional<std::string> request_line_url(std::span<const std::uint8_t> bytes);

}  // namespace ondrel::rtsp
