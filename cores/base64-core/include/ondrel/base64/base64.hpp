#pragma once

// RFC 4648 Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/").

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::base64 {

// Encodes with "=" padding and no line breaks.
std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

enum class Padding {
    // The text length is a multiple of four and a short last group carries its
    // "=" characters.
    required,
    // The "=" characters of a short last group may be left out; when they are
    // written they must be the canonical ones.
    optional,
};

enum class DecodeErrorKind {
    invalid_character,      // outside the alphabet (white space included), or "=" inside the text
    invalid_length,         // a length no encoder produces
    invalid_padding,        // missing, partial or excess "="
    nonzero_trailing_bits,  // the unused low bits of the last character are set
};

struct DecodeError {
    DecodeErrorKind kind{};
    std::size_t position = 0;  // byte offset in the input where the problem was found
};

// Strict decoding: every character must be in the alphabet, padding as the
// mode says, and the unused bits of the last character must be zero, so that
// only the canonical encoding of a byte string is accepted.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, DecodeError> decode(
    std::string_view text, Padding padding = Padding::required);

// A short English description, such as "invalid base64 character at offset 3".
std::string describe(const DecodeError& error);

}  // namespace ondrel::base64
