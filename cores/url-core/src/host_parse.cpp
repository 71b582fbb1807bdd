/*
 * Turns the host part of a URL into a Host with its kind and serialised text, or into a
 * ParseError. Text in brackets is read as IPv6 and written back in compressed form. An opaque host
 * is checked and percent-encoded, while any other host is percent-decoded, lower-cased and checked
 * as a domain, then read as IPv4 if its last label is a number. The helpers keep no state between
 * calls, and the first failing step ends the parse.
 */
#include "host_parse.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "percent_encode.hpp"

namespace ondrel::url {
namespace {

using Ipv6 = std::array<std::uint16_t, 8>;

bool is_forbidden_host_byte(unsigned char b) {
    switch (b) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// Domains are tested after percent-decoding, so a "%" still present is a literal one and is
// refused, while an opaque host may contain it.
bool is_forbidden_domain_byte(unsigned char b) {
    return is_forbidden_host_byte(b) || b <= 0x1F || b == '%' || b == 0x7F;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Gives at least one part, even for empty text, so callers may use back() at once. A trailing dot
// adds an empty last part: "1.2." gives "1", "2" and "".
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// One IPv4 part; values above 2^32 saturate since any of them fails anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int radix = 10;
    // The prefix selects the radix: "0x10" is 16, "010" is 8, and "08" fails since 8 is no octal
    // digit. A lone "0" stays decimal, and a bare "0x" has no digits left and counts as 0.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        s.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const char c : s) {
        const int d = hex_digit(c);
        if (d < 0 || d >= radix) return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Clamping at each digit keeps the next multiplication within 64 bits, however long the
        // part is.
        if (value > 0xFFFFFFFFull) value = 0x100000000ull;
    }
    return value;
}

bool ends_in_a_number(std::string_view s) {
    auto parts = split_dots(s);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // Digits alone decide here, even where the number cannot be read: "a.08" counts as ending in a
    // number, and so becomes an IPv4 error instead of a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    return parse_ipv4_number(last).has_value();
}

tl::expected<Host, ParseError> parse_ipv4(std::string_view s) {
    auto parts = split_dots(s);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return tl::unexpected(ParseError::invalid_ipv4);
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto n = parse_ipv4_number(part);
        if (!n) return tl::unexpected(ParseError::invalid_ipv4);
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return tl::unexpected(ParseError::invalid_ipv4);
    }
    const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return tl::unexpected(ParseError::invalid_ipv4);
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return Host{HostKind::ipv4,
                fmt::format("{}.{}.{}.{}", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                            (address >> 8) & 0xFF, address & 0xFF)};
}

std::optional<Ipv6> parse_ipv6_pieces(std::string_view s) {
    Ipv6 address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    // Returns -1 past the end; the unsigned cast keeps bytes from 0x80 up from turning into that
    // value.
    auto at = [&](std::size_t i) -> int {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : -1;
    };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        // Counting a piece here makes "::" stand for at least one zero piece, and compress marks
        // the index where the pieces after it begin.
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && at(p) != -1 && hex_digit(s[p]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_digit(s[p]));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return std::nullopt;
            // The digits were read as hex, so step back and read them again as decimal.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != -1) {
                std::optional<unsigned> v4;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (at(p) == -1 || !is_digit(s[p])) return std::nullopt;
                while (at(p) != -1 && is_digit(s[p])) {
                    const unsigned n = static_cast<unsigned>(s[p] - '0');
                    if (!v4) {
                        v4 = n;
                    } else if (*v4 == 0) {
                        return std::nullopt;
                    } else {
                        v4 = *v4 * 10 + n;
                    }
                    if (*v4 > 255) return std::nullopt;
                    ++p;
                }
                // Two decimal numbers share one piece: 192 then 168 gives 192 * 256 + 168 =
                // 0xC0A8, and piece moves on after the second and the fourth.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon at the end is refused. In "1::" another colon follows, which the next
            // round takes as the compression.
            if (at(p) == -1) return std::nullopt;
        } else if (at(p) != -1) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress) {
        // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap.
        // For "1::2", compress is 2 and piece is 3, so one swap puts the 2 from index 2 at index
        // 7.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const Ipv6& a) {
    // The first longest run of two or more zero pieces is compressed.
    std::optional<std::size_t> best;
    // Starting at 1 leaves a single zero piece written out, and the strict comparison below keeps
    // the first of two equally long runs.
    std::size_t best_len = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && a[j] == 0) ++j;
        if (j - i > best_len) {
            best = i;
            best_len = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && a[i] == 0) continue;
        ignore0 = false;
        if (best && *best == i) {
            // The piece before the run has already written its own colon, so one more completes
            // the "::"; only a run at the start needs both.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        out += fmt::format("{:x}", a[i]);
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

tl::expected<Host, ParseError> parse_domain(std::string_view input) {
    // Decoding comes before the checks so that an encoded delimiter is caught too: "a%2Fb" becomes
    // "a/b" and is refused.
    const std::string decoded = percent_decode(input);
    std::string domain;
    domain.reserve(decoded.size());
    for (const char c : decoded) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) return tl::unexpected(ParseError::unsupported_domain);
        domain += b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
    }
    for (const char c : domain) {
        if (is_forbidden_domain_byte(static_cast<unsigned char>(c)))
            return tl::unexpected(ParseError::invalid_host);
    }
    if (ends_in_a_number(domain)) return parse_ipv4(domain);
    return Host{HostKind::domain, domain};
}

}  // namespace

// Brackets are tested before is_opaque, so an IPv6 address is parsed and normalised for either
// kind of host.
tl::expected<Host, ParseError> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return tl::unexpected(ParseError::invalid_ipv6);
        const auto pieces = parse_ipv6_pieces(input.substr(1, input.size() - 2));
        if (!pieces) return tl::unexpected(ParseError::invalid_ipv6);
        return Host{HostKind::ipv6, serialize_ipv6(*pieces)};
    }
    if (is_opaque) {
        for (const char c : input) {
            if (is_forbidden_host_byte(static_cast<unsigned char>(c)))
                return tl::unexpected(ParseError::invalid_host);
        }
        if (input.empty()) return Host{HostKind::empty, ""};
        return Host{HostKind::opaque, percent_encode(input, EncodeSet::c0_control)};
    }
    return parse_domain(input);
}

}  // namespace ondrel::url
