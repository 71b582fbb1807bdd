/*
 * Reads bits from the top of each byte downwards, with one shared bit position that successful
 * reads advance. The exp-Golomb readers build on the plain bit reads: a count of leading zeros
 * tells how many bits follow the first 1.
 */
#include "ondrel/bytes/bit_reader.hpp"

namespace ondrel::bytes {

std::optional<std::uint32_t> BitReader::read_bits(unsigned count) {
    // The position never passes the end, so the subtraction cannot wrap.
    if (count > 32 || count > bytes_.size() * 8 - position_) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++position_) {
        const unsigned bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
        value = (value << 1) | bit;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<bool> BitReader::read_flag() {
    auto bit = read_bits(1);
    if (!bit) return std::nullopt;
    return *bit != 0;
}

bool BitReader::skip_bits(std::size_t count) {
    if (count > bytes_.size() * 8 - position_) return false;
    position_ += count;
    return true;
}

std::optional<unsigned> BitReader::count_leading_zeros() {
    unsigned zeros = 0;
    for (;;) {
        auto bit = read_bits(1);
        if (!bit) return std::nullopt;
        if (*bit == 1) return zeros;
        // Capping the prefix at 31 zeros keeps the largest code at 2^32 - 2, within the result
        // type.
        if (++zeros == 32) return std::nullopt;
    }
}

std::optional<std::uint32_t> BitReader::read_ue() {
    auto zeros = count_leading_zeros();
    if (!zeros) return std::nullopt;
    auto tail = read_bits(*zeros);
    if (!tail) return std::nullopt;
    // Bits 00101 have two zeros and tail 01, giving 4 - 1 + 1 = 4.
    return static_cast<std::uint32_t>((std::uint64_t{1} << *zeros) - 1 + *tail);
}

std::optional<std::int32_t> BitReader::read_se() {
    auto code = read_ue();
    if (!code) return std::nullopt;
    const std::int64_t k = *code;
    // Codes 1, 2, 3, 4 map to 1, -1, 2, -2.
    return static_cast<std::int32_t>(k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
}

bool BitReader::skip_se() {
    auto zeros = count_leading_zeros();
    return zeros && skip_bits(*zeros);
}

}  // namespace ondrel::bytes
