/*
 * Recognises Unicode white space directly in UTF-8 bytes, and trims or splits text by it without
 * decoding the rest. Trimming the front and splitting measure a character forwards from an index,
 * while trimming the back tries the possible lengths before the end. The results are views into
 * the caller's bytes, so they last only as long as that text does.
 */
#include "ondrel/text/white_space.hpp"

#include <cstddef>

namespace ondrel::text {
namespace {

// Byte length of the white-space character that starts at s[i], or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    const std::size_t left = s.size() - i;
    if (b0 == 0xC2 && left >= 2) {
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        return b1 == 0x85 || b1 == 0xA0 ? 2 : 0;
    }
    // Lead bytes E1 to E3 cover the three-byte white space: U+1680 starts with E1, U+2000 to
    // U+205F with E2, U+3000 with E3.
    if (left < 3 || b0 < 0xE1 || b0 > 0xE3) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    char32_t cp = (char32_t{b0 & 0x0Fu} << 12) | (char32_t{b1 & 0x3Fu} << 6) | char32_t{b2 & 0x3Fu};
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
    return is_white_space(cp) ? 3 : 0;
}

// Byte length of the white-space character that ends just before s[end], or 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
    for (std::size_t n = 1; n <= 3 && n <= end; ++n) {
        // The text is cut at end so that no later byte can complete a character, and the length
        // must be exactly n so that the match reaches end.
        if (white_space_at(s.substr(0, end), end - n) == n) return n;
    }
    return 0;
}

}  // namespace

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = white_space_at(text, i);
        if (n == 0) break;
        i += n;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t n = white_space_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    std::size_t start = 0;
    while (i < text.size()) {
        const std::size_t n = white_space_at(text, i);
        if (n == 0) {
            // Stepping by one byte inside a longer character is enough, since no continuation byte
            // (80 to BF) can start a match.
            ++i;
            continue;
        }
        if (i > start) pieces.push_back(text.substr(start, i - start));
        i += n;
        start = i;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace ondrel::text
