/*
 * Escapes bytes as "%" plus two uppercase hex digits and turns such escapes back into bytes. The
 * encoders share one membership test on a byte and a named set and work bytewise, so a multi-byte
 * UTF-8 character becomes one escape per byte. "%" itself is in none of the sets, so escapes
 * already in the text are kept and not escaped twice.
 */
#include "percent_encode.hpp"

#include "ondrel/url/url.hpp"

namespace ondrel::url {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Sets build on each other by recursion: userinfo adds to path, and path and special_query add to
// query, so a change to query reaches all three. fragment stands apart, with the backtick but not
// "#".
bool in_encode_set(unsigned char b, EncodeSet set) {
    if (b < 0x20 || b > 0x7E) return true;
    switch (set) {
        case EncodeSet::c0_control:
            return false;
        case EncodeSet::fragment:
            return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
        case EncodeSet::query:
            return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
        case EncodeSet::special_query:
            return in_encode_set(b, EncodeSet::query) || b == '\'';
        case EncodeSet::path:
            // "^" stays as written in paths, as the reference implementations do.
            return in_encode_set(b, EncodeSet::query) || b == '?' || b == '`' || b == '{' ||
                   b == '}';
        case EncodeSet::userinfo:
            return in_encode_set(b, EncodeSet::path) || b == '/' || b == ':' || b == ';' ||
                   b == '=' || b == '@' || (b >= '[' && b <= '^') || b == '|';
    }
    return true;
}

void percent_encode_append(std::string& out, std::string_view text, EncodeSet set) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (in_encode_set(b, set)) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
}

std::string percent_encode(std::string_view text, EncodeSet set) {
    std::string out;
    out.reserve(text.size());
    percent_encode_append(out, text, set);
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it is: "%4" and "%zz" stay, "%41"
        // gives "A".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace ondrel::url
