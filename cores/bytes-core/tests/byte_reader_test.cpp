/*
 * Checks that a reader over nine fixed bytes yields each field width in the chosen byte order and
 * no value once a field would pass the end. One table drives the unsigned reads through a helper
 * that picks the method by width; signed 16-bit reads are checked separately.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include <ondrel/bytes/byte_reader.hpp>

namespace ondrel::bytes {
namespace {

// All bytes differ, so a wrong offset or order changes the result. The last has its top bit set,
// which makes the little-endian read at 7 negative when signed.
constexpr std::array<std::uint8_t, 9> kBytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF9};

struct ReadCase {
    ByteOrder order;
    int width;  // in bytes
    std::size_t offset;
    std::optional<std::uint64_t> value;  // none: the field does not fit
};

// Widens each result to 64 bits so one table serves all widths; an absent value stays absent. Any
// width other than 1, 2 or 4 reads eight bytes.
std::optional<std::uint64_t> read(const ByteReader& reader, int width, std::size_t offset) {
    switch (width) {
        case 1:
            return reader.u8(offset);
        case 2:
            return reader.u16(offset);
        case 4:
            return reader.u32(offset);
        default:
            return reader.u64(offset);
    }
}

TEST(ByteReader, ReadsEachWidthInEitherOrderAndNothingPastTheEnd) {
    // Adding the width 4 to this offset wraps round to 2, so a bounds check on the plain sum would
    // wrongly accept it.
    constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max() - 1;
    const ReadCase cases[] = {
        {ByteOrder::Big, 1, 8, 0xF9},
        {ByteOrder::Big, 1, 9, std::nullopt},
        {ByteOrder::Big, 2, 0, 0x0102},
        {ByteOrder::Little, 2, 0, 0x0201},
        {ByteOrder::Big, 2, 7, 0x08F9},
        {ByteOrder::Little, 2, 7, 0xF908},
        {ByteOrder::Big, 2, 8, std::nullopt},
        {ByteOrder::Big, 4, 1, 0x02030405},
        {ByteOrder::Little, 4, 1, 0x05040302},
        {ByteOrder::Big, 4, 5, 0x060708F9},
        {ByteOrder::Little, 4, 6, std::nullopt},
        {ByteOrder::Big, 8, 0, 0x0102030405060708},
        {ByteOrder::Little, 8, 1, 0xF908070605040302},
        {ByteOrder::Big, 8, 2, std::nullopt},
        {ByteOrder::Little, 4, kFar, std::nullopt},
    };
    for (const ReadCase& c : cases) {
        const ByteReader reader(kBytes, c.order);
        EXPECT_EQ(read(reader, c.width, c.offset), c.value)
            << "width " << c.width << " at " << c.offset << " little "
            << (c.order == ByteOrder::Little);
    }
    EXPECT_EQ(ByteReader(kBytes, ByteOrder::Big).i16(7), std::int16_t{0x08F9});
    EXPECT_EQ(ByteReader(kBytes, ByteOrder::Little).i16(7), std::int16_t{-1784});  // 0xF908
}

}  // namespace
}  // namespace ondrel::bytes
