#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ondrel/rtsp/redaction.hpp"

namespace ondrel::rtsp::detail {

// The credential split done by the URL parser; absent when it refuses the input.
[[nodiscard]] std::optional<UrlCredentials> extract_with_url_parser(
    std::string_view url, std::span<const std::string_view> sensitive_keys);

}  // namespace ondrel::rtsp::detail
