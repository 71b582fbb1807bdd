#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "frame_walk.hpp"
#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

using Failure = tl::unexpected<std::string>;

tl::expected<std::uint64_t, std::string> walk_frames(std::span<const std::uint8_t> bytes, CaptureFormat format,
                                                     FrameSink sink) {
    return format == CaptureFormat::Pcap ? walk_pcap(bytes, sink) : walk_pcapng(bytes, sink);
}

tl::expected<RawCaptureFrames, std::string> collect_frames(std::span<const std::uint8_t> bytes,
                                                           CaptureFormat format) {
    RawCaptureFrames result;
    auto keep = [&](const RawCaptureFrame& frame) { result.frames.push_back(frame); };
    auto count = walk_frames(bytes, format, FrameSink(keep));
    if (!count) return Failure(std::move(count.error()));
    result.frame_count = *count;
    return result;
}

}  // namespace

const char* capture_format_name(CaptureFormat format) {
    return format == CaptureFormat::Pcap ? "pcap" : "pcapng";
}

tl::expected<CaptureFormat, std::string> sniff_capture_format(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 4> network_monitor{'G', 'M', 'B', 'U'};
    static constexpr std::array<std::uint8_t, 4> section_header{0x0A, 0x0D, 0x0D, 0x0A};
    if (bytes.size() < 4) return Failure("capture file is too short");
    const auto head = bytes.first(4);
    if (std::equal(head.begin(), head.end(), network_monitor.begin())) {
        return Failure("unsupported capture file format: Microsoft Network Monitor");
    }
    if (std::equal(head.begin(), head.end(), section_header.begin())) return CaptureFormat::Pcapng;
    return CaptureFormat::Pcap;
}

tl::expected<RawCaptureFrames, std::string> read_pcap(std::span<const std::uint8_t> bytes) {
    return collect_frames(bytes, CaptureFormat::Pcap);
}

tl::expected<RawCaptureFrames, std::string> read_pcapng(std::span<const std::uint8_t> bytes) {
    return collect_frames(bytes, CaptureFormat::Pcapng);
}

tl::expected<CaptureFile, std::string> parse_capture_bytes(std::span<const std::uint8_t> bytes) {
    const auto format = sniff_capture_format(bytes);
    if (!format) return Failure(format.error());
    CaptureFile file;
    file.format = *format;
    // Frames are decoded as they are read: no list of raw frames is built.
    auto keep = [&](const RawCaptureFrame& frame) {
        if (auto packet = decode_link_layer(frame)) file.packets.push_back(*packet);
    };
    try {
        auto count = walk_frames(bytes, *format, FrameSink(keep));
        if (!count) return Failure(std::move(count.error()));
        file.frame_count = *count;
    } catch (const std::bad_alloc&) {
        return Failure("capture file has too many packets to hold in memory");
    }
    return file;
}

tl::expected<CaptureFile, std::string> read_capture_file(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto file = parse_capture_bytes(*owner);
    if (file) file->storage = std::move(owner);
    return file;
}

}  // namespace ondrel::pcap
