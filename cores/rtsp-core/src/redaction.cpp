#include "ondrel/rtsp/redaction.hpp"

#include <fmt/format.h>
#include <array>

#include "byte_view.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"
#include "url_credentials.hpp"

namespace ondrel::rtsp {
namespace {

constexpr std::array<std::string_view, 14> kSensitiveKeys = {
    "token", "access_token", "auth",   "key", "apikey",    "api_key", "password",
    "pass",  "pwd",          "secret", "sig", "signature", "user",    "username"};

struct RedactedHeader {
    std::string_view lower_name;
    std::string_view replacement;
};

constexpr std::array<RedactedHeader, 5> kRedactedHeaders = {{
    {"authorization", "Authorization: <redacted>"},
    {"proxy-authorization", "Proxy-Authorization: <redacted>"},
    {"cookie", "Cookie: <redacted>"},
    {"set-cookie", "Set-Cookie: <redacted>"},
    {"x-api-key", "X-API-Key: <redacted>"},
}};

// Headers whose value is a URL that may carry user information or a secret query.
constexpr std::array<std::string_view, 3> kUrlHeaders = {"content-base", "content-location",
                                                         "location"};

constexpr std::array<std::string_view, 10> kMethods = {
    "OPTIONS", "DESCRIBE", "SETUP",    "PLAY",          "PAUSE",
    "RECORD",  "ANNOUNCE", "TEARDOWN", "GET_PARAMETER", "SET_PARAMETER"};

// Text fallback for inputs the URL parser refuses: cut everything up to the
// last "@" of the authority, since a password may hold a raw "@".
std::string strip_user_info_text(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::string(url);
    const std::size_t start = scheme_end + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    const std::size_t at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return fmt::format("{}{}", url.substr(0, start), url.substr(start + at + 1));
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view line_tail(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
    return line.substr(end);
}

template <std::size_t N>
bool contains_ci(const std::array<std::string_view, N>& list, std::string_view word) {
    for (const auto entry : list) {
        if (text::equals_ignore_ascii_case(entry, word)) return true;
    }
    return false;
}

// Emits the redacted form of one line (its own ending included) onto `out`.
void redact_line(std::string_view line, std::string& out) {
    std::string_view ending;
    if (line.ends_with("\r\n")) {
        ending = "\r\n";
    } else if (line.ends_with('\n')) {
        ending = "\n";
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        const std::string name = text::to_ascii_lower(text::trim(line.substr(0, colon)));
        for (const auto& header : kRedactedHeaders) {
            if (name == header.lower_name) {
                out += header.replacement;
                out += ending;
                return;
            }
        }
    }
    const std::string_view tail = line_tail(line);
    const std::string_view content = line.substr(0, line.size() - tail.size());
    if (colon != std::string_view::npos &&
        contains_ci(kUrlHeaders, text::trim(line.substr(0, colon)))) {
        const std::string_view value = text::trim(content.substr(colon + 1));
        std::string clean = sanitize_url(value);
        if (clean != value) {
            const std::size_t value_start = static_cast<std::size_t>(value.data() - content.data());
            out += content.substr(0, value_start);
            out += clean;
            out += tail;
            return;
        }
    }
    const auto parts = text::split_white_space(content);
    if (parts.size() == 3 && contains_ci(kMethods, parts[0]) && parts[2].starts_with("RTSP/")) {
        std::string clean = sanitize_url(parts[1]);
        if (clean != parts[1]) {
            out += fmt::format("{} {} {}{}", parts[0], clean, parts[2], tail);
            return;
        }
    }
    out += line;
}

}  // namespace

std::span<const std::string_view> sensitive_query_keys() {
    return kSensitiveKeys;
}

UrlCredentials extract_url_credentials(std::string_view url) {
    if (auto parsed = detail::extract_with_url_parser(url, sensitive_query_keys()))
        return std::move(*parsed);
    return UrlCredentials{strip_user_info_text(url), std::nullopt, std::nullopt};
}

std::string sanitize_url(std::string_view url) {
    return extract_url_credentials(url).sanitized_url;
}

std::string redact_query_pair(std::string_view pair,
                              std::span<const std::string_view> sensitive_keys, bool& changed) {
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq + 1 == pair.size()) return std::string(pair);
    const std::string_view key = pair.substr(0, eq);
    const std::string lower = text::to_ascii_lower(key);
    for (const auto sensitive : sensitive_keys) {
        if (lower == sensitive) {
            changed = true;
            return fmt::format("{}=<redacted>", key);
        }
    }
    return std::string(pair);
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return text::decode_utf8_lossy(bytes);
}

std::string render_redacted_message(std::string_view raw) {
    const std::string text = text::decode_utf8_lossy(raw);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        redact_line(std::string_view(text).substr(start, end - start), out);
        start = end;
    }
    return out;
}

std::string render_redacted_message(std::span<const std::uint8_t> raw) {
    return render_redacted_message(detail::as_chars(raw));
}

std::vector<std::string> redact_log_tokens(std::string_view line) {
    std::vector<std::string> tokens;
    for (std::string_view token : text::split_white_space(line)) {
        if (token.find("rtsp://") == std::string_view::npos) {
            tokens.emplace_back(token);
            continue;
        }
        constexpr std::string_view kStrip = "\"',:";
        // The token holds "rtsp://", so something other than the stripped marks remains.
        const std::size_t first = token.find_first_not_of(kStrip);
        const std::size_t last = token.find_last_not_of(kStrip);
        tokens.push_back(sanitize_url(token.substr(first, last - first + 1)));
    }
    return tokens;
}

}  // namespace ondrel::rtsp
