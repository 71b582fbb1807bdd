/*
 * Decodes, checks, quotes and writes UTF-8. Reading rests on sequence_at, which takes the bounds
 * for the second byte from lead_info and returns a positive length for a well-formed multi-byte
 * sequence or a negative one for the bytes to replace together. The decoding loops advance by the
 * size of that number, which is at least 1, so they come to an end on any input. append_utf8 goes
 * the other way, from a scalar value to bytes.
 */
#include "ondrel/text/utf8.hpp"

#include <cstddef>

namespace ondrel::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadInfo {
    int continuation = -1;  // -1: the byte cannot start a sequence
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Bounds on the second byte rule out overlong forms, surrogates and values
// above U+10FFFF, which makes the invalid prefix end where the standard says.
constexpr LeadInfo lead_info(unsigned char b) {
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    // Must stand before the 0xE1 to 0xEF range, which would otherwise take 0xED and let surrogates
    // through.
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {};
}

// Length of the well-formed sequence at i, or the negated length of the
// maximal ill-formed subpart there (at least 1).
std::ptrdiff_t sequence_at(std::string_view s, std::size_t i) {
    // Reads s[i] unchecked, so i must lie inside s.
    const LeadInfo info = lead_info(static_cast<unsigned char>(s[i]));
    if (info.continuation < 0) return -1;
    std::size_t j = i + 1;
    unsigned char low = info.low;
    unsigned char high = info.high;
    for (int k = 0; k < info.continuation; ++k) {
        if (j >= s.size()) return -static_cast<std::ptrdiff_t>(j - i);
        const auto c = static_cast<unsigned char>(s[j]);
        // The offending byte is not counted, so it is read again as a possible start. E2 82 41
        // gives -2 and leaves the "A" intact; E0 80 gives -1 and then -1 again for the 80.
        if (c < low || c > high) return -static_cast<std::ptrdiff_t>(j - i);
        ++j;
        // Only the second byte has special bounds; later ones take the full continuation range.
        low = 0x80;
        high = 0xBF;
    }
    return static_cast<std::ptrdiff_t>(j - i);
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII are copied in one piece, and sequence_at sees only bytes from 0x80 up.
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.substr(i, run - i));
        i = run;
        // Text that ends in ASCII must stop here, before sequence_at would read past the end.
        if (i == bytes.size()) break;
        const std::ptrdiff_t n = sequence_at(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append(kReplacement);
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
    return decode_utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::ptrdiff_t n = sequence_at(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size()) return 0;
    const std::ptrdiff_t n = sequence_at(bytes, at);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

DecodedChar decode_char(std::string_view bytes, std::size_t at) {
    // The caller must keep at below the size; there is no check.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1};
    const std::ptrdiff_t n = sequence_at(bytes, at);
    if (n < 0) return {U'\uFFFD', static_cast<std::size_t>(-n)};
    const auto length = static_cast<std::size_t>(n);
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC starts with 0x2, grows to 0x82 and ends as 0x20AC.
    char32_t cp = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3Fu);
    }
    return {cp, length};
}

std::u32string decode_utf8_code_points(std::string_view bytes) {
    std::u32string out;
    // One unit per byte is the upper limit, since each character takes at least one byte.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const DecodedChar c = decode_char(bytes, i);
        out += c.value;
        i += c.length;
    }
    return out;
}

std::string excerpt(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t cut = 0;
    // The text is longer than max_bytes here, so cut is a valid index for decode_char. With a
    // limit of 2, "a" followed by a two-byte character is cut after the "a".
    while (cut < max_bytes) {
        const std::size_t next = cut + decode_char(text, cut).length;
        if (next > max_bytes) break;
        cut = next;
    }
    std::string out(text.substr(0, cut));
    // The ellipsis comes on top of max_bytes, so the result can be longer than the limit.
    out += "\u2026";
    return out;
}

// The range tests rise, so each value gets its shortest form: 0x20AC falls below 0x10000 and is
// written as E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        out.append(kReplacement);
    } else if (cp < 0x80) {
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

}  // namespace ondrel::text
