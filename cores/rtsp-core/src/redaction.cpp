/*
 * Hides credentials in URLs, query strings, log lines and whole RTSP messages. URLs go through the
 * URL parser first and through a text fallback when it refuses them, with the same key list given
 * to both. Messages are handled line by line in redact_line, where the first rule that changes the
 * line ends the work: secret headers, URL headers, request lines, then URLs echoed anywhere. Log
 * lines are instead cut into tokens at white space, and those holding an RTSP URL are sanitised.
 */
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

// Entries must be lower case, since redact_query_pair lowers the key before comparing. The whole
// key must match, so "token" does not cover "mytoken".
constexpr std::array<std::string_view, 14> kSensitiveKeys = {
    "token", "access_token", "auth",   "key", "apikey",    "api_key", "password",
    "pass",  "pwd",          "secret", "sig", "signature", "user",    "username"};

// lower_name must be lower case to match the lowered name in redact_line. The replacement stands
// for the whole line except its ending, so the header name comes out in this spelling and not as
// received.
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

// Compared without regard to case. A line starting with another word skips the request-line rule
// and gets the scan for echoed URLs.
constexpr std::array<std::string_view, 10> kMethods = {
    "OPTIONS", "DESCRIBE", "SETUP",    "PLAY",          "PAUSE",
    "RECORD",  "ANNOUNCE", "TEARDOWN", "GET_PARAMETER", "SET_PARAMETER"};

// The flag, not a comparison of the strings, decides whether append_echoed_urls_sanitised replaces
// a URL, so one that lost nothing stays as received.
struct Sanitized {
    std::string url;
    bool removed = false;  // user information or a secret query value went
};

// Turns the marker "<redacted>" into "%3Credacted%3E", so the result holds no raw angle brackets,
// which is_url_break would take for the end of a URL.
void append_query_marker_encoded(std::string& out, std::string_view query) {
    for (const char c : query) {
        if (c == '<') {
            out += "%3C";
        } else if (c == '>') {
            out += "%3E";
        } else {
            out += c;
        }
    }
}

// Text fallback for inputs the URL parser refuses: cut everything up to the
// last "@" of the authority, since a password may hold a raw "@", and redact
// secret query values as the parser's road does, marker encoded alike.
Sanitized sanitize_text_fallback(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {std::string(url), false};
    const std::size_t start = scheme_end + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    Sanitized out{std::string(url.substr(0, start)), false};
    std::string_view rest = url.substr(start);
    if (const std::size_t at = url.substr(start, end - start).rfind('@');
        at != std::string_view::npos) {
        rest = rest.substr(at + 1);
        out.removed = true;
    }
    // A "?" after the "#" belongs to the fragment and starts no query, so the search ends at the
    // hash. Without a hash, substr takes the whole rest.
    const std::size_t hash = rest.find('#');
    const std::size_t question = rest.substr(0, hash).find('?');
    if (question != std::string_view::npos) {
        const std::size_t query_end = hash == std::string_view::npos ? rest.size() : hash;
        bool changed = false;
        const std::string query = detail::redact_query(
            rest.substr(question + 1, query_end - question - 1), kSensitiveKeys, changed);
        // Only a query that lost a value is written in encoded form. Otherwise the rest is
        // appended below just as it came.
        if (changed) {
            out.url += rest.substr(0, question + 1);
            append_query_marker_encoded(out.url, query);
            out.url += rest.substr(query_end);
            out.removed = true;
            return out;
        }
    }
    out.url += rest;
    return out;
}

Sanitized sanitize(std::string_view url) {
    bool removed = false;
    if (auto parsed = detail::extract_with_url_parser(url, kSensitiveKeys, removed))
        return {std::move(parsed->sanitized_url), removed};
    return sanitize_text_fallback(url);
}

bool starts_with_rtsp_scheme(std::string_view text) {
    return text::starts_with_ignore_ascii_case(text, "rtsp://") ||
           text::starts_with_ignore_ascii_case(text, "rtsps://");
}

bool is_url_break(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '"' ||
           c == '\'' || c == '<' || c == '>';
}

// Where a URL echoed inside a header value or body line ends: at white space,
// a quote or an angle bracket, or where an RTP-Info parameter (";seq=",
// ";rtptime=", ";ssrc=") or the next stream (", url=") begins.
std::size_t echoed_url_end(std::string_view text, std::size_t start) {
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (is_url_break(c)) return i;
        if (c != ';' && c != ',') continue;
        // Blanks after the separator are skipped for the test only; the URL still ends at the
        // separator itself.
        std::size_t next = i + 1;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        const std::string_view after = text.substr(next);
        const bool boundary = c == ';'
                                  ? text::starts_with_ignore_ascii_case(after, "seq=") ||
                                        text::starts_with_ignore_ascii_case(after, "rtptime=") ||
                                        text::starts_with_ignore_ascii_case(after, "ssrc=")
                                  : text::starts_with_ignore_ascii_case(after, "url=");
        if (boundary) return i;
    }
    return text.size();
}

// Cameras echo the request URL (RTP-Info, SDP control lines, ...): every
// rtsp:// or rtsps:// URL that carries a secret is replaced by its sanitised
// form; every other byte stays as received.
void append_echoed_urls_sanitised(std::string_view text, std::string& out) {
    // Marks how far the input has been written to out. Text is copied only when a URL is replaced,
    // and once more at the end, so unchanged URLs travel with the text around them.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The check of one letter avoids comparing the scheme at every position.
        if ((text[i] != 'r' && text[i] != 'R') || !starts_with_rtsp_scheme(text.substr(i)))
            continue;
        const std::size_t end = echoed_url_end(text, i);
        Sanitized clean = sanitize(text.substr(i, end - i));
        if (clean.removed) {
            out += text.substr(copied, i - copied);
            out += clean.url;
            copied = end;
        }
        // The loop's own step then lands on end. Since a URL starts with a letter, end lies beyond
        // i and the scan cannot move backwards.
        i = end - 1;
    }
    out += text.substr(copied);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns the whole run of CR and LF at the end, so a line ending in CR CR LF keeps all three.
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
    // The fixed replacements have no line ending, so the received one is put back. A last line
    // without LF gets none.
    std::string_view ending;
    if (line.ends_with("\r\n")) {
        ending = "\r\n";
    } else if (line.ends_with('\n')) {
        ending = "\n";
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        // Trimming and lowering the name makes "AUTHORIZATION :" match as well.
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
        // An unchanged value falls through to the later rules instead of returning here.
        if (clean != value) {
            // The value is a view into content, so the pointer difference is its offset. Copying
            // up to it keeps the header name and the spacing after the colon.
            const std::size_t value_start = static_cast<std::size_t>(value.data() - content.data());
            out += content.substr(0, value_start);
            out += clean;
            out += tail;
            return;
        }
    }
    const auto parts = text::split_white_space(content);
    if (parts.size() >= 3 && contains_ci(kMethods, parts[0])) {
        // Finds the first word from the third onwards that starts with "RTSP/". If there is none,
        // version ends up equal to parts.size() and the line is left to the final scan.
        std::size_t version = 2;
        while (version < parts.size() && !parts[version].starts_with("RTSP/")) ++version;
        // The usual line of method, URL and version. When the URL changes, the line is rebuilt
        // with single spaces between the words.
        if (parts.size() == 3 && version == 2) {
            std::string clean = sanitize_url(parts[1]);
            if (clean != parts[1]) {
                out += fmt::format("{} {} {}{}", parts[0], clean, parts[2], tail);
                return;
            }
        } else if (version < parts.size()) {
            // Extra words: the URL is everything between the method and the
            // version (it may hold a raw space); the rest stays as it was.
            const std::size_t url_start =
                static_cast<std::size_t>(parts[1].data() - content.data());
            const std::size_t url_end =
                static_cast<std::size_t>(parts[version - 1].data() - content.data()) +
                parts[version - 1].size();
            const std::string_view url = content.substr(url_start, url_end - url_start);
            std::string clean = sanitize_url(url);
            if (clean != url) {
                out += content.substr(0, url_start);
                out += clean;
                // This branch returns before the final scan, so the text after the URL has to be
                // scanned here.
                append_echoed_urls_sanitised(content.substr(url_end), out);
                out += tail;
                return;
            }
        }
    }
    // Reached when no rule above changed the line. The line ending can go along, because CR and LF
    // end a URL and are copied unchanged.
    append_echoed_urls_sanitised(line, out);
}

}  // namespace

// The span refers to a constant array that lives as long as the program.
std::span<const std::string_view> sensitive_query_keys() {
    return kSensitiveKeys;
}

// The two optional members can be filled only by the URL parser. On the fallback they stay empty
// even when user information was cut from the URL.
UrlCredentials extract_url_credentials(std::string_view url) {
    bool removed = false;
    if (auto parsed = detail::extract_with_url_parser(url, kSensitiveKeys, removed))
        return std::move(*parsed);
    return UrlCredentials{sanitize_text_fallback(url).url, std::nullopt, std::nullopt};
}

std::string sanitize_url(std::string_view url) {
    return extract_url_credentials(url).sanitized_url;
}

// Keeps the key as written: "Token=abc" becomes "Token=<redacted>". A pair without "=" or with an
// empty value has nothing to hide and is returned as is. changed is set but never cleared, so one
// flag can gather the result of many pairs. The keys passed in must be lower case.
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
        // "%4A" becomes 4 * 16 + 10 = 74, the letter J. A cut-off or malformed escape such as "%4"
        // or "%zz" is copied literally, and "+" is not turned into a space.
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
    // UTF-8 is decoded only after all escapes, because one character may span several of them, as
    // "%C3%A9" does.
    return text::decode_utf8_lossy(bytes);
}

// Decodes the whole message first, then redacts header and body lines by the same rules. Each line
// is passed with its LF so that redact_line can write the ending back.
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

namespace {
bool contains_rtsp_url(std::string_view token) {
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (starts_with_rtsp_scheme(token.substr(i))) return true;
    }
    return false;
}

// A token that holds a URL, split into the quotes, commas and colons around
// it and the URL itself.
struct MarkedUrl {
    std::string_view before, url, after;
};

// The token must hold something other than marks, or first would be npos. Joined in order, the
// three views give the token again: a quoted URL with a comma after it splits into the opening
// quote, the URL, and the closing quote with the comma.
MarkedUrl split_url_marks(std::string_view token) {
    constexpr std::string_view kMarks = "\"',:";
    // The token holds a URL scheme, so something other than the marks remains.
    const std::size_t first = token.find_first_not_of(kMarks);
    const std::size_t last = token.find_last_not_of(kMarks);
    return {token.substr(0, first), token.substr(first, last - first + 1), token.substr(last + 1)};
}
}  // namespace

// Returns the words without their spacing. A token with a URL also loses its surrounding marks,
// while redact_urls_in_line keeps both.
std::vector<std::string> redact_log_tokens(std::string_view line) {
    std::vector<std::string> tokens;
    for (std::string_view token : text::split_white_space(line)) {
        if (!contains_rtsp_url(token)) {
            tokens.emplace_back(token);
            continue;
        }
        tokens.push_back(sanitize_url(split_url_marks(token).url));
    }
    return tokens;
}

std::string redact_urls_in_line(std::string_view line) {
    std::string out;
    std::size_t copied = 0;
    for (std::string_view token : text::split_white_space(line)) {
        if (!contains_rtsp_url(token)) continue;
        // Tokens are views into line, so the pointer difference gives the offset, and the white
        // space before each token can be copied unchanged.
        const auto at = static_cast<std::size_t>(token.data() - line.data());
        out.append(line.substr(copied, at - copied));
        const MarkedUrl marked = split_url_marks(token);
        out.append(marked.before);
        out += sanitize_url(marked.url);
        out.append(marked.after);
        copied = at + token.size();
    }
    out.append(line.substr(copied));
    return out;
}

}  // namespace ondrel::rtsp
