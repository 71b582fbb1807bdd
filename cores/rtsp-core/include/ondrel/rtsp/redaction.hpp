#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::rtsp {

struct UrlCredentials {
    std::string sanitized_url;
    std::optional<std::string> username;  // percent-decoded; absent when none or empty
    std::optional<std::string> password;  // percent-decoded; absent when none

    friend bool operator==(const UrlCredentials&, const UrlCredentials&) = default;
};

// Query keys whose values never leave the program, compared lower-cased.
std::span<const std::string_view> sensitive_query_keys();

UrlCredentials extract_url_credentials(std::string_view url);
std::string sanitize_url(std::string_view url);

// One complete RTSP message with its secret-bearing parts redacted.
std::string render_redacted_message(std::span<const std::uint8_t> raw);
std::string render_redacted_message(std::string_view raw);

// One text per white-space-separated token; the caller joins them with " ".
std::vector<std::string> redact_log_tokens(std::string_view line);

// The line with every RTSP URL in it sanitized in place, quotes and white space
// around them kept: for a peer's text that ends up in an error.
std::string redact_urls_in_line(std::string_view line);

std::string percent_decode(std::string_view text);

// Redacts the value of one "key=value" query piece with a sensitive key.
std::string redact_query_pair(std::string_view pair,
                              std::span<const std::string_view> sensitive_keys, bool& changed);

}  // namespace ondrel::rtsp
