/*
 * Turns bytes into padded Base64 text and back. Both directions rest on one alphabet string, since
 * the decoder's reverse table is built from it at compile time. Decoding finishes its checks
 * before it sizes the output, in the order characters, length, padding, trailing bits; text with
 * several faults is reported by the first check that fails.
 */
#include "ondrel/base64/base64.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace ondrel::base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Cannot clash with a real entry, as alphabet values stop at 63.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

tl::unexpected<DecodeError> fail(DecodeErrorKind kind, std::size_t position) {
    return tl::unexpected(DecodeError{kind, position});
}

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
std::uint8_t value_at(std::string_view text, std::size_t i) {
    return kDecode[static_cast<unsigned char>(text[i])];
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    // Filled with "=" beforehand, so a short last group only overwrites its leading characters: 4
    // bytes give (4 + 2) / 3 * 4 = 8 characters, of which 6 are written.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    const auto put = [&o](std::uint32_t v, int chars) {
        for (int k = 0; k < chars; ++k) *o++ = kAlphabet[(v >> (18 - 6 * k)) & 0x3F];
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        put((std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                std::uint32_t{bytes[i + 2]},
            4);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        put(std::uint32_t{bytes[i]} << 16, 2);
    } else if (rest == 2) {
        put((std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8), 3);
    }
    return out;
}

std::string encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

tl::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text,
                                                            Padding padding) {
    // Split off the padding first, then the body must be alphabet characters only.
    std::size_t pad = 0;
    // Stops at three, one more than a group can need. Of "====" the first "=" stays in the body
    // and fails as a character at offset 0.
    while (pad < text.size() && pad < 3 && text[text.size() - 1 - pad] == '=') {
        ++pad;
    }
    const std::size_t body = text.size() - pad;
    for (std::size_t i = 0; i < body; ++i) {
        if (value_at(text, i) == kInvalid) {
            return fail(DecodeErrorKind::invalid_character, i);
        }
    }
    const std::size_t tail = body % 4;
    // A lone character holds six bits, too few for a byte.
    if (tail == 1) {
        return fail(DecodeErrorKind::invalid_length, body - 1);
    }
    if (pad > 0 || padding == Padding::required) {
        // Padding present (or demanded) must complete the last group exactly.
        const std::size_t wanted = tail == 0 ? 0 : 4 - tail;
        if (pad != wanted) {
            return fail(DecodeErrorKind::invalid_padding, body);
        }
    }

    // Trailing bits first, so that the output is sized once and written in place.
    const std::size_t full = body - tail;
    // Two characters hold 12 bits for one byte, leaving four unused: in "Zh==" the "h" is 33, and
    // 33 & 0x0F is 1, so it fails at offset 1.
    if (tail == 2 && (value_at(text, full + 1) & 0x0F) != 0) {
        return fail(DecodeErrorKind::nonzero_trailing_bits, full + 1);
    }
    // Three characters hold 18 bits for two bytes, leaving two unused.
    if (tail == 3 && (value_at(text, full + 2) & 0x03) != 0) {
        return fail(DecodeErrorKind::nonzero_trailing_bits, full + 2);
    }
    std::vector<std::uint8_t> out(full / 4 * 3 + (tail == 0 ? 0 : tail - 1));
    std::uint8_t* o = out.data();
    for (std::size_t i = 0; i < body; i += 4) {
        const std::size_t chars = std::min<std::size_t>(4, body - i);
        std::uint32_t v = 0;
        // Absent characters shift in as zeros, so the first byte sits at bits 16 to 23 even in a
        // short group, which then yields one byte fewer than its characters.
        for (std::size_t k = 0; k < 4; ++k) v = (v << 6) | (k < chars ? value_at(text, i + k) : 0u);
        for (std::size_t k = 0; k + 1 < chars; ++k)
            *o++ = static_cast<std::uint8_t>(v >> (16 - 8 * k));
    }
    return out;
}

std::string describe(const DecodeError& error) {
    std::string_view what;
    switch (error.kind) {
        case DecodeErrorKind::invalid_character:
            what = "invalid base64 character";
            break;
        case DecodeErrorKind::invalid_length:
            what = "invalid base64 length";
            break;
        case DecodeErrorKind::invalid_padding:
            what = "invalid base64 padding";
            break;
        case DecodeErrorKind::nonzero_trailing_bits:
            what = "non-zero trailing bits in base64";
            break;
    }
    return fmt::format("{} at offset {}", what, error.position);
}

}  // namespace ondrel::base64
