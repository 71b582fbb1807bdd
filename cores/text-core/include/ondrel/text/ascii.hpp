#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::text {

constexpr char to_ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char to_ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string to_ascii_lower(std::string_view text);
std::string to_ascii_upper(std::string_view text);

// Same length, ASCII letters compared case-blind, every other byte equal.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);
bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix);
// Whether `needle` occurs in `text`, ASCII letters matched in either case;
// nothing is allocated.
bool contains_ignore_ascii_case(std::string_view text, std::string_view needle);

// Reads an unsigned decimal number: an optional leading "+", then one or more
// ASCII digits and nothing else; absent on any other text or on overflow.
[[nodiscard]] std::optional<unsigned char> parse_u8(std::string_view text);
[[nodiscard]] std::optional<unsigned short> parse_u16(std::string_view text);
[[nodiscard]] std::optional<unsigned int> parse_u32(std::string_view text);
[[nodiscard]] std::optional<unsigned long long> parse_u64(std::string_view text);

}  // namespace ondrel::text
