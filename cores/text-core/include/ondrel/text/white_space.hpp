#pragma once

#include <string_view>
#include <vector>

namespace ondrel::text {

// The Unicode White_Space property: U+0009-U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t code_point);

// The Unicode control characters (general category Cc): U+0000-U+001F and
// U+007F-U+009F.
constexpr bool is_control(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Trimming works on UTF-8 text and removes white-space characters only as
// whole, well-formed sequences; other bytes are never split.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Splits on runs of white space; leading, trailing and repeated white space
// give no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace ondrel::text
