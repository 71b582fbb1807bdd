#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::text {

// Reads bytes as UTF-8, replacing each maximal subpart of an ill-formed
// sequence with U+FFFD (the Unicode / WHATWG "decode" practice): overlong
// forms, surrogates and values above U+10FFFF are ill-formed too.
std::string decode_utf8_lossy(std::string_view bytes);
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

// The code points of UTF-8 text, read with the same replacement rule.
std::u32string decode_utf8_code_points(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the
// bytes there are ill-formed or cut off.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// One character read from UTF-8: its scalar value and its length in bytes.
// An ill-formed or cut-off sequence reads as U+FFFD over the bytes of its
// maximal ill-formed subpart.
struct DecodedChar {
    char32_t value = 0;
    std::size_t length = 0;
};
DecodedChar decode_char(std::string_view bytes, std::size_t at);

// At most `max_bytes` of the text's start, cut before a whole character and
// followed by "…" when anything was cut; for quoting outside input in messages
// without carrying all of it along.
std::string excerpt(std::string_view text, std::size_t max_bytes = 64);

// Appends the UTF-8 form of a scalar value; surrogates and values above
// U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace ondrel::text
