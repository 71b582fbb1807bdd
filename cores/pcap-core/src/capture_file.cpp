/*
 * Turns a capture held whole in memory into a list of packets or of raw frames. The first four
 * bytes pick the format, then walk_frames drives a FrameDecoder over the bytes and hands each
 * frame to a visitor. parse_capture walks twice, first to validate and count, then to fill the
 * list. The results view the input bytes, so those must stay alive; read_capture_file arranges
 * that by storing the bytes with the result.
 */
#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "frame_decoder.hpp"
#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/format.hpp"
#include "parse_capture.hpp"

namespace ondrel::pcap {
namespace {

using Failure = tl::unexpected<std::string>;

// Walks the frames of a capture held whole in memory.
template <class Visit>
tl::expected<std::uint64_t, std::string> walk_frames(std::span<const std::uint8_t> bytes,
                                                     CaptureFormat format, Visit&& visit) {
    FrameDecoder decoder(format);
    std::size_t pos = 0;
    for (;;) {
        auto step = decoder.step(bytes.subspan(pos));
        if (!step) return Failure(std::move(step.error()));
        // The span already reaches the end of the capture, so a request for more bytes means the
        // walk is over. end_error then tells a clean end from a cut record by the number of bytes
        // left.
        if (std::holds_alternative<NeedBytes>(*step)) {
            if (auto error = decoder.end_error(bytes.size() - pos))
                return Failure(std::move(*error));
            return decoder.frame_count();
        }
        const DecodeStep& done = std::get<DecodeStep>(*step);
        if (done.frame) visit(*done.frame);
        pos += done.consumed;
    }
}

tl::expected<RawCaptureFrames, std::string> collect_frames(std::span<const std::uint8_t> bytes,
                                                           CaptureFormat format) {
    RawCaptureFrames result;
    // Copies the frame but not its data, which still views `bytes`.
    auto keep = [&](const RawCaptureFrame& frame) { result.frames.push_back(frame); };
    try {
        auto count = walk_frames(bytes, format, keep);
        if (!count) return Failure(std::move(count.error()));
        result.frame_count = *count;
    } catch (const std::bad_alloc&) {
        return Failure("capture file: not enough memory for the list of frames");
    }
    return result;
}

}  // namespace

const char* capture_format_name(CaptureFormat format) {
    return format == CaptureFormat::Pcap ? "pcap" : "pcapng";
}

// Looks at the first four bytes only and consumes nothing, so the decoder must still be given the
// bytes from the start.
tl::expected<CaptureFormat, std::string> sniff_capture_format(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 4> network_monitor{'G', 'M', 'B', 'U'};
    static constexpr std::array<std::uint8_t, 4> section_header{0x0A, 0x0D, 0x0D, 0x0A};
    if (bytes.size() < 4) return Failure("capture file is too short");
    const auto head = bytes.first(4);
    if (std::equal(head.begin(), head.end(), network_monitor.begin())) {
        return Failure("unsupported capture file format: Microsoft Network Monitor");
    }
    if (std::equal(head.begin(), head.end(), section_header.begin())) return CaptureFormat::Pcapng;
    // Anything else counts as pcap here; the decoder's own magic check later rejects bytes that
    // are neither format.
    return CaptureFormat::Pcap;
}

// The format is taken as given, without sniffing, so bytes that start with another magic come back
// as the decoder's error.
tl::expected<RawCaptureFrames, std::string> read_pcap(std::span<const std::uint8_t> bytes) {
    return collect_frames(bytes, CaptureFormat::Pcap);
}

tl::expected<RawCaptureFrames, std::string> read_pcapng(std::span<const std::uint8_t> bytes) {
    return collect_frames(bytes, CaptureFormat::Pcapng);
}

tl::expected<CaptureFile, std::string> parse_capture(std::span<const std::uint8_t> bytes,
                                                     std::string_view file_name) {
    const auto format = sniff_capture_format(bytes);
    if (!format) return Failure(format.error());
    CaptureFile file;
    file.format = *format;
    // Two walks: the first checks the file and counts the packets it will
    // keep, so the list is allocated once at its final size. Growing it by
    // doubling instead would raise the peak well past file plus list, and
    // walking headers again costs little next to reading the file.
    std::size_t kept = 0;
    // Must apply the same test as `keep` below, so that the reserved size matches the number of
    // packets pushed.
    auto count_kept = [&](const RawCaptureFrame& frame) {
        kept += decode_link_layer(frame).has_value() ? 1 : 0;
    };
    auto count = walk_frames(bytes, *format, count_kept);
    if (!count) return Failure(std::move(count.error()));
    // Counts every frame read, including those that gave no packet, so it can exceed
    // packets.size().
    file.frame_count = *count;
    auto keep = [&](const RawCaptureFrame& frame) {
        if (auto packet = decode_link_layer(frame)) file.packets.push_back(*packet);
    };
    try {
        file.packets.reserve(kept);
    } catch (const std::bad_alloc&) {
        // The count in the message is of packets kept, not of frames. An empty file_name selects
        // the wording without a name.
        const std::string reason = fmt::format("not enough memory for a list of {} packets", kept);
        return Failure(file_name.empty() ? "capture file: " + reason
                                         : fmt::format("failed to read {}: {}", file_name, reason));
    }
    (void)walk_frames(bytes, *format, keep);
    return file;
}

tl::expected<CaptureFile, std::string> parse_capture_bytes(std::span<const std::uint8_t> bytes) {
    return parse_capture(bytes, {});
}

// Takes over the bytes and ties their life to the result, since the packets view them.
tl::expected<CaptureFile, std::string> read_capture_file(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto file = parse_capture_bytes(*owner);
    // Moving the shared pointer leaves the vector where it is, so the payload views stay valid. On
    // an error the bytes are released on return.
    if (file) file->storage = std::move(owner);
    return file;
}

}  // namespace ondrel::pcap
