/*
 * Walks a classic pcap file one record per call. The first successful step takes the global header
 * and fixes the byte order, time unit and link type; later steps rely on them and yield one frame
 * each. When the front is too short, step asks for more bytes and changes no state, so the caller
 * can repeat it with a longer span.
 */
#include <algorithm>
#include <array>

#include <ondrel/bytes/byte_reader.hpp>
#include "frame_decoder.hpp"

namespace ondrel::pcap {
namespace {

constexpr std::size_t kGlobalHeaderSize = 24;
constexpr std::size_t kRecordHeaderSize = 16;

struct PcapMagic {
    std::array<std::uint8_t, 4> bytes;
    bytes::ByteOrder order;
    bool nanoseconds;
};

// The byte pattern on disk tells both things at once: D4 C3 B2 A1 is little-endian with
// microseconds, and 4D 3C B2 A1 is little-endian with nanoseconds.
constexpr std::array<PcapMagic, 4> kMagics{{
    {{0xD4, 0xC3, 0xB2, 0xA1}, bytes::ByteOrder::Little, false},
    {{0x4D, 0x3C, 0xB2, 0xA1}, bytes::ByteOrder::Little, true},
    {{0xA1, 0xB2, 0xC3, 0xD4}, bytes::ByteOrder::Big, false},
    {{0xA1, 0xB2, 0x3C, 0x4D}, bytes::ByteOrder::Big, true},
}};

}  // namespace

tl::expected<StepResult, std::string> PcapRecords::step(std::span<const std::uint8_t> front,
                                                        std::uint64_t index) {
    if (!header_read_) {
        if (front.size() < kGlobalHeaderSize) return NeedBytes{kGlobalHeaderSize};
        const auto magic = std::find_if(kMagics.begin(), kMagics.end(), [&](const PcapMagic& m) {
            return std::equal(m.bytes.begin(), m.bytes.end(), front.begin());
        });
        if (magic == kMagics.end()) return tl::unexpected(std::string("unsupported pcap magic"));
        order_ = magic->order;
        nanoseconds_ = magic->nanoseconds;
        link_type_ = *bytes::ByteReader(front, order_).u32(20);
        header_read_ = true;
        // Reports no frame, so FrameDecoder does not count the header.
        return DecodeStep{kGlobalHeaderSize, std::nullopt};
    }
    if (front.size() < kRecordHeaderSize) return NeedBytes{kRecordHeaderSize};
    const bytes::ByteReader reader(front, order_);
    const std::uint32_t captured = *reader.u32(8);
    const auto data = reader.slice(kRecordHeaderSize, captured);
    // Asks for the whole record: a captured length of 60 needs 76 bytes with the header.
    if (!data) return NeedBytes{kRecordHeaderSize + std::size_t{captured}};
    const std::uint32_t fraction = *reader.u32(4);
    return DecodeStep{kRecordHeaderSize + captured,
                      RawCaptureFrame{*data, index, *reader.u32(0),
                                      nanoseconds_ ? fraction / 1000 : fraction, link_type_}};
}

// `left` is what remained after the last full step; zero is a valid end once the header was read,
// even with no records.
std::optional<std::string> PcapRecords::end_error(std::size_t left) const {
    if (!header_read_) return "pcap stream is shorter than global header";
    if (left != 0) return "pcap packet record is truncated";
    return std::nullopt;
}

}  // namespace ondrel::pcap
