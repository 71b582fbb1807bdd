/*
 * Folds ASCII case, compares text case-blind and parses unsigned decimals, all without consulting
 * the locale. The prefix, suffix and substring tests cut a piece of the needed length and pass it
 * to equals_ignore_ascii_case. The four number parsers share one template, which takes its
 * overflow limit from the result type.
 */
#include "ondrel/text/ascii.hpp"

#include <algorithm>
#include <limits>

namespace ondrel::text {
namespace {

template <typename T>
std::optional<T> parse_unsigned(std::string_view text) {
    // The sign goes before the emptiness check, so "+" alone is absent; a second plus fails as a
    // non-digit.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<T>(c - '0');
        // Tested before multiplying, so value cannot wrap. For unsigned char, 25 then 5 gives (255
        // - 5) / 10 = 25 and passes as 255; 25 then 6 gives 24 and is refused.
        if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
        value = static_cast<T>(value * 10 + digit);
    }
    return value;
}

}  // namespace

std::string to_ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return to_ascii_lower(c); });
    return out;
}

std::string to_ascii_upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return to_ascii_upper(c); });
    return out;
}

bool contains_ignore_ascii_case(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    // An empty needle matches at position 0, even in an empty text.
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
        if (equals_ignore_ascii_case(text.substr(at, needle.size()), needle)) return true;
    }
    return false;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return to_ascii_lower(x) == to_ascii_lower(y);
           });
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equals_ignore_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<unsigned char> parse_u8(std::string_view text) {
    return parse_unsigned<unsigned char>(text);
}
std::optional<unsigned short> parse_u16(std::string_view text) {
    return parse_unsigned<unsigned short>(text);
}
std::optional<unsigned int> parse_u32(std::string_view text) {
    return parse_unsigned<unsigned int>(text);
}
std::optional<unsigned long long> parse_u64(std::string_view text) {
    return parse_unsigned<unsigned long long>(text);
}

}  // namespace ondrel::text
