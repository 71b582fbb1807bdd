#pragma once

// URL parsing, resolution and serialisation after the WHATWG URL Standard.
//
// Input is UTF-8 text (invalid sequences are read as U+FFFD). International
// domain names are not converted to Punycode: a special-scheme host that is
// not ASCII after percent-decoding is refused (ParseError::unsupported_domain),
// and ASCII labels are only lower-cased ("xn--" labels are not verified).
// Non-special schemes such as rtsp keep an opaque host as written, with
// non-ASCII bytes percent-encoded, so they are not affected.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::url {

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
    HostKind kind = HostKind::empty;
    std::string text;  // serialised form: "192.0.2.1", "[2001:db8::1]", "example.com"

    friend bool operator==(const Host&, const Host&) = default;
};

// Either a list of segments (a hierarchical path, serialised as "/" + each
// segment) or one opaque text (mailto:x, data:...).
using Path = std::variant<std::vector<std::string>, std::string>;

struct Url {
    std::string scheme;    // lower-case, without ":"
    std::string username;  // percent-encoded; empty when none
    std::string password;  // percent-encoded; empty when none
    std::optional<Host> host;
    std::optional<std::uint16_t> port;  // absent when none or the scheme's default
    Path path = std::vector<std::string>{};
    std::optional<std::string> query;     // without "?", percent-encoded
    std::optional<std::string> fragment;  // without "#", percent-encoded

    friend bool operator==(const Url&, const Url&) = default;
};

enum class ParseError {
    missing_scheme,      // relative reference without a base it can resolve against
    missing_host,        // "http://", "http://user@/", "rtsp://:554/"
    invalid_host,        // forbidden code point in the host
    invalid_ipv4,        // a host ending in a number that is no IPv4 address
    invalid_ipv6,        // malformed text inside brackets
    invalid_port,        // a non-digit in the port
    port_out_of_range,   // above 65535
    unsupported_domain,  // non-ASCII domain of a special scheme (no IDNA here)
};

std::string describe(ParseError error);

// Parses an absolute URL.
[[nodiscard]] tl::expected<Url, ParseError> parse(std::string_view input);
// Parses input as a reference relative to base (an absolute input ignores base).
[[nodiscard]] tl::expected<Url, ParseError> parse(std::string_view input, const Url& base);

bool is_special_scheme(std::string_view scheme);
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme);

// Serialisations, named after the standard's URL object attributes.
std::string href(const Url& url);
std::string pathname(const Url& url);
std::string host_text(const Url& url);  // host and ":port" when there is a port
std::string search(const Url& url);     // "?query", or "" when the query is absent or empty
std::string hash(const Url& url);       // "#fragment", or "" when absent or empty
bool has_opaque_path(const Url& url);

// A URL without a host, with an empty host, or with the file scheme cannot
// carry a user name, password or port.
bool cannot_have_credentials(const Url& url);

// Setters of the standard's URL object. The credential setters percent-encode
// with the userinfo set and return false (leaving the URL as it is) when the
// URL cannot have credentials; an empty text clears.
bool set_username(Url& url, std::string_view value);
bool set_password(Url& url, std::string_view value);
// The "search" setter: "" removes the query, one leading "?" is dropped, the
// rest is percent-encoded with the query set (the special-query set for
// special schemes).
void set_search(Url& url, std::string_view value);
// Sets the query text exactly as given (no "?" removed), percent-encoded as
// the search setter does; nullopt removes the query.
void set_query(Url& url, std::optional<std::string_view> value);

// Replaces every "%" followed by two hex digits by the byte they encode; any
// other "%" stays. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace ondrel::url
