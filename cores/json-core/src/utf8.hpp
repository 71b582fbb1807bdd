/*
 * Measures one UTF-8 sequence by its lead byte and the ranges allowed for the bytes after it, and
 * encodes one code point in the other direction. The two functions share no state.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrel::json {

// Length of the well-formed UTF-8 sequence at `p` (lead byte >= 0x80), or 0
// when it is malformed, overlong, a surrogate, beyond U+10FFFF or cut off.
inline std::size_t utf8_sequence_length(const char* p, std::size_t available) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        if (i >= available) {
            return false;
        }
        const auto b = static_cast<unsigned char>(p[i]);
        return b >= lo && b <= hi;
    };
    // 0xC0 and 0xC1 fall through to 0: as lead bytes they could encode just values below 0x80,
    // which is overlong.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return cont(1) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte carries the narrower range. After 0xE0 it starts at 0xA0, as less would
        // be overlong; after 0xED it ends at 0x9F to keep out U+D800 to U+DFFF.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Does not check `cp`, so the caller rules out surrogates and values above U+10FFFF. 0xE9 takes
// the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
inline void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace ondrel::json
