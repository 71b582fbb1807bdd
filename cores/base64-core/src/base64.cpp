#include "ondrel/base64/base64.hpp"

#include <array>

#include <fmt/format.h>

namespace ondrel::base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

std::uint8_t value_at(std::string_view text, std::size_t i) {
  return kDecode[static_cast<unsigned char>(text[i])];
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                            std::uint32_t{bytes[i + 2]};
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += kAlphabet[v & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += '=';
  }
  return out;
}

std::string encode(std::string_view bytes) {
  return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

tl::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text, Padding padding) {
  // Split off the padding first, then the body must be alphabet characters only.
  std::size_t pad = 0;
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

  std::vector<std::uint8_t> out;
  out.reserve(body / 4 * 3 + 2);
  std::size_t i = 0;
  for (; i + 4 <= body; i += 4) {
    const std::uint32_t v = (std::uint32_t{value_at(text, i)} << 18) |
                            (std::uint32_t{value_at(text, i + 1)} << 12) |
                            (std::uint32_t{value_at(text, i + 2)} << 6) |
                            std::uint32_t{value_at(text, i + 3)};
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  if (tail == 2) {
    const std::uint8_t last = value_at(text, i + 1);
    if ((last & 0x0F) != 0) {
      return fail(DecodeErrorKind::nonzero_trailing_bits, i + 1);
    }
    out.push_back(static_cast<std::uint8_t>((value_at(text, i) << 2) | (last >> 4)));
  } else if (tail == 3) {
    const std::uint8_t last = value_at(text, i + 2);
    if ((last & 0x03) != 0) {
      return fail(DecodeErrorKind::nonzero_trailing_bits, i + 2);
    }
    const std::uint32_t v = (std::uint32_t{value_at(text, i)} << 10) |
                            (std::uint32_t{value_at(text, i + 1)} << 4) | (last >> 2);
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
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
