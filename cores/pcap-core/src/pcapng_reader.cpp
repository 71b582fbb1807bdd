/*
 * Walks a pcapng file one block per call. A section header sets the byte order and clears the
 * interface list, interface blocks append to that list, and packet blocks look up their link type
 * and time unit in it, so blocks must be stepped in file order. Blocks of other types are consumed
 * without a frame. State changes only once a whole block is present and its lengths agree, so a
 * step that asked for more bytes can be repeated.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include <ondrel/bytes/byte_reader.hpp>
#include "frame_decoder.hpp"

namespace ondrel::pcap {
namespace {

constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceDescription = 1;
constexpr std::uint32_t kSimplePacket = 3;
constexpr std::uint32_t kEnhancedPacket = 6;
constexpr std::uint16_t kOptionEnd = 0;
constexpr std::uint16_t kOptionTsResol = 9;
constexpr std::size_t kBlockOverhead = 12;
constexpr std::size_t kMinSectionHeaderBlock = 28;

using Failure = tl::unexpected<std::string>;
using BlockResult = tl::expected<std::optional<RawCaptureFrame>, std::string>;

Failure fail(const char* text) {
    return Failure(std::string(text));
}

// The high bit selects base 2 over base 10 and the rest is the exponent: 9 gives 10^9 units per
// second, 0x8A gives 2^10 = 1024.
Uint128 resolution_from_tsresol(std::uint8_t value) {
    const unsigned power = value & 0x7F;
    const Uint128 base = (value & 0x80) != 0 ? 2 : 10;
    const Uint128 max = ~Uint128{0};
    Uint128 units = 1;
    for (unsigned i = 0; i < power; ++i) {
        // Saturates instead of overflowing, which happens for powers of ten above 38. A 64-bit
        // stamp then divides to zero, and the result is never 0, so dividing by it is valid.
        if (units > max / base) return max;
        units *= base;
    }
    return units;
}

std::optional<bytes::ByteOrder> section_byte_order(std::span<const std::uint8_t> magic) {
    static constexpr std::array<std::uint8_t, 4> little{0x4D, 0x3C, 0x2B, 0x1A};
    static constexpr std::array<std::uint8_t, 4> big{0x1A, 0x2B, 0x3C, 0x4D};
    if (std::equal(little.begin(), little.end(), magic.begin())) return bytes::ByteOrder::Little;
    if (std::equal(big.begin(), big.end(), magic.begin())) return bytes::ByteOrder::Big;
    return std::nullopt;
}

// Reads the fixed fields, then looks through the options for the time resolution. Without one the
// default of 1,000,000 units per second stays.
tl::expected<PcapngInterface, std::string> read_interface(const bytes::ByteReader& body) {
    if (body.size() < 8) return fail("truncated pcapng interface description block");
    PcapngInterface iface;
    iface.link_type = *body.u16(0);
    iface.snaplen = *body.u32(4);
    std::size_t at = 8;
    while (body.fits(at, 4)) {
        const std::uint16_t code = *body.u16(at);
        const std::uint16_t length = *body.u16(at + 2);
        // Values are padded to four bytes: a length of 1 takes 4, so the next option starts 8
        // bytes after this one.
        const std::size_t padded = (std::size_t{length} + 3) & ~std::size_t{3};
        // An option that overruns the block ends the search without an error, and the interface
        // keeps what was read so far.
        if (code == kOptionEnd || !body.fits(at + 4, padded)) break;
        if (code == kOptionTsResol && length == 1)
            iface.units_per_second = resolution_from_tsresol(*body.u8(at + 4));
        at += 4 + padded;
    }
    return iface;
}

BlockResult enhanced_packet(const bytes::ByteReader& body,
                            const std::vector<PcapngInterface>& interfaces, std::uint64_t index) {
    if (body.size() < 20) return fail("truncated pcapng enhanced packet block");
    const std::uint32_t id = *body.u32(0);
    // Ids are positions in the current section's list, so the interface block must come before the
    // packets that use it.
    if (id >= interfaces.size())
        return Failure(fmt::format("pcapng packet references missing interface {}", id));
    // The captured length at offset 12 sets the data; padding and options after it are ignored.
    const auto data = body.slice(20, *body.u32(12));
    if (!data) return fail("pcapng enhanced packet is truncated");
    const PcapngInterface& iface = interfaces[id];
    // The high half comes first in either byte order; only the bytes inside each half follow the
    // section's order.
    const std::uint64_t stamp = (std::uint64_t{*body.u32(4)} << 32) | *body.u32(8);
    Uint128 seconds = 0;
    Uint128 micros = 0;
    if (iface.units_per_second == 1'000'000) {
        // The usual resolution divides in 64 bits.
        seconds = stamp / 1'000'000;
        micros = stamp % 1'000'000;
    } else {
        seconds = stamp / iface.units_per_second;
        // The remainder is below 2^64, so the product stays far inside 128 bits.
        micros = (stamp % iface.units_per_second) * 1'000'000 / iface.units_per_second;
    }
    // Refused rather than cut, since the frame keeps seconds in 32 bits.
    if (seconds > std::numeric_limits<std::uint32_t>::max())
        return fail("pcapng timestamp seconds exceed record range");
    return RawCaptureFrame{*data, index, static_cast<std::uint32_t>(seconds),
                           static_cast<std::uint32_t>(micros), iface.link_type};
}

// This block names no interface and has no timestamp, so the first interface is used and the time
// is 0.
BlockResult simple_packet(const bytes::ByteReader& body,
                          const std::vector<PcapngInterface>& interfaces, std::uint64_t index) {
    if (body.size() < 4) return fail("truncated pcapng simple packet");
    if (interfaces.empty()) return fail("pcapng simple packet has no interface");
    const PcapngInterface& first = interfaces.front();
    std::uint64_t captured = *body.u32(0);
    // The block stores the packet's original length, so the captured size follows from the
    // snaplen: 1,500 with a snaplen of 96 gives 96. A snaplen of 0 means no limit.
    if (first.snaplen != 0 && first.snaplen < captured) captured = first.snaplen;
    // The stored data is padded to four bytes after the four-byte length: 5 captured bytes need 8
    // + 4 = 12. An exact match also guarantees that the slice below fits.
    const std::uint64_t expected_body = ((captured + 3) & ~std::uint64_t{3}) + 4;
    if (body.size() != expected_body)
        return fail("pcapng simple packet length does not match interface snaplen");
    return RawCaptureFrame{*body.slice(4, captured), index, 0, 0, first.link_type};
}

}  // namespace

tl::expected<StepResult, std::string> PcapngBlocks::step(std::span<const std::uint8_t> block,
                                                         std::uint64_t index) {
    static constexpr std::array<std::uint8_t, 4> section_type{0x0A, 0x0D, 0x0D, 0x0A};
    if (block.size() < kBlockOverhead) return NeedBytes{kBlockOverhead};
    // The section type reads the same in both byte orders; its own magic
    // decides how to read everything after it, its length included.
    const bool is_section = std::equal(section_type.begin(), section_type.end(), block.begin());
    std::optional<bytes::ByteOrder> order = order_;
    if (is_section) {
        // The magic lies at offset 8, inside the 12 bytes already required, so it can be read
        // before the length is known.
        order = section_byte_order(block.subspan(8, 4));
        if (!order) return fail("pcapng byte-order magic is invalid");
    } else if (!order) {
        return fail("pcapng section header is missing");
    }
    const bytes::ByteReader reader(block, *order);
    const std::uint32_t type = is_section ? kSectionHeader : *reader.u32(0);
    const std::uint32_t total = *reader.u32(4);
    const std::size_t minimum = is_section ? kMinSectionHeaderBlock : kBlockOverhead;
    // The minimum keeps the subtraction for the body from wrapping; a total of exactly 12 gives an
    // empty body.
    if (total < minimum || total % 4 != 0) return fail("pcapng block is truncated");
    if (total > block.size()) return NeedBytes{total};
    // The length is repeated in the last four bytes, so a mismatch shows that the block's bounds
    // cannot be relied on.
    if (*reader.u32(total - 4) != total) return fail("pcapng block length trailer mismatch");

    // Leaves out the type and length in front and the trailing length: a total of 32 gives a
    // 20-byte body.
    const bytes::ByteReader body(block.subspan(8, total - kBlockOverhead), *order);
    BlockResult frame = std::optional<RawCaptureFrame>{};
    switch (type) {
        case kSectionHeader:
            order_ = order;
            // Interface ids start from 0 again in each section, so entries of the previous one
            // must not remain.
            interfaces_.clear();
            break;
        case kInterfaceDescription: {
            auto iface = read_interface(body);
            if (!iface) return Failure(std::move(iface.error()));
            interfaces_.push_back(*iface);
            break;
        }
        case kEnhancedPacket:
            frame = enhanced_packet(body, interfaces_, index);
            break;
        case kSimplePacket:
            frame = simple_packet(body, interfaces_, index);
            break;
        default:
            break;
    }
    if (!frame) return Failure(std::move(frame.error()));
    // `frame` is still empty for section, interface and unhandled blocks, so they advance the walk
    // without being counted.
    return DecodeStep{total, std::move(*frame)};
}

// Ending between blocks is valid. Otherwise the message depends on whether the 12 bytes needed to
// start a block were there.
std::optional<std::string> PcapngBlocks::end_error(std::size_t left) const {
    if (left == 0) return std::nullopt;
    if (left < kBlockOverhead) return "pcapng block header is truncated";
    return "pcapng block is truncated";
}

}  // namespace ondrel::pcap
