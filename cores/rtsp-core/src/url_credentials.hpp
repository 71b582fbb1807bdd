#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/rtsp/redaction.hpp"

namespace ondrel::rtsp::detail {

// The credential split done by the URL parser; absent when it refuses the
// input. `removed` tells whether user information or a query value went.
[[nodiscard]] std::optional<UrlCredentials> extract_with_url_parser(
    std::string_view url, std::span<const std::string_view> sensitive_keys, bool& removed);

// The query with the value of every sensitive "key=value" piece redacted;
// pieces and "&" separators stay as they were.
[[nodiscard]] std::string redact_query(std::string_view query,
                                       std::span<const std::string_view> sensitive_keys,
                                       bool& changed);

}  // namespace ondrel::rtsp::detail
