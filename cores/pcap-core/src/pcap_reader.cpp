#include <algorithm>
#include <array>

#include <ondrel/bytes/byte_reader.hpp>
#include "frame_walk.hpp"

namespace ondrel::pcap {
namespace {

constexpr std::size_t kGlobalHeaderSize = 24;
constexpr std::size_t kRecordHeaderSize = 16;

struct PcapMagic {
    std::array<std::uint8_t, 4> bytes;
    bytes::ByteOrder order;
    bool nanoseconds;
};

constexpr std::array<PcapMagic, 4> kMagics{{
    {{0xD4, 0xC3, 0xB2, 0xA1}, bytes::ByteOrder::Little, false},
    {{0x4D, 0x3C, 0xB2, 0xA1}, bytes::ByteOrder::Little, true},
    {{0xA1, 0xB2, 0xC3, 0xD4}, bytes::ByteOrder::Big, false},
    {{0xA1, 0xB2, 0x3C, 0x4D}, bytes::ByteOrder::Big, true},
}};

}  // namespace

tl::expected<std::uint64_t, std::string> walk_pcap(std::span<const std::uint8_t> bytes,
                                                   FrameSink sink) {
    if (bytes.size() < kGlobalHeaderSize)
        return tl::unexpected(std::string("pcap stream is shorter than global header"));
    const auto magic = std::find_if(kMagics.begin(), kMagics.end(), [&](const PcapMagic& m) {
        return std::equal(m.bytes.begin(), m.bytes.end(), bytes.begin());
    });
    if (magic == kMagics.end()) return tl::unexpected(std::string("unsupported pcap magic"));

    const bytes::ByteReader reader(bytes, magic->order);
    const std::uint32_t link_type = *reader.u32(20);
    std::size_t pos = kGlobalHeaderSize;
    std::uint64_t count = 0;
    while (reader.fits(pos, kRecordHeaderSize)) {
        const std::uint32_t captured = *reader.u32(pos + 8);
        const auto data = reader.slice(pos + kRecordHeaderSize, captured);
        if (!data) break;
        const std::uint32_t fraction = *reader.u32(pos + 4);
        sink(RawCaptureFrame{*data, count, *reader.u32(pos),
                             magic->nanoseconds ? fraction / 1000 : fraction, link_type});
        ++count;
        pos += kRecordHeaderSize + captured;
    }
    if (pos != bytes.size()) return tl::unexpected(std::string("pcap packet record is truncated"));
    return count;
}

}  // namespace ondrel::pcap
