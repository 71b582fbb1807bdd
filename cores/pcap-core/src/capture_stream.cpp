/*
 * Hands out the packets of a capture one at a time, from a file or from a shared byte vector. The
 * opening call decides the source: open sets up a ReadAhead, open_bytes a FrameDecoder over the
 * vector. The other methods branch on whether `file` is set. In both cases next gives a packet, an
 * empty optional at the end, or an error.
 */
#include "ondrel/pcap/capture_stream.hpp"

#include <utility>
#include <variant>
#include <vector>

#include "frame_decoder.hpp"
#include "ondrel/pcap/format.hpp"
#include "read_ahead.hpp"

namespace ondrel::pcap {

// A file is read in blocks, ahead of the caller once it is large; a capture
// held in memory is walked in place.
struct CaptureStream::State {
    State(CaptureFormat read_format, std::uint64_t size) : format(read_format), file_size(size) {}

    CaptureFormat format;
    std::uint64_t file_size;
    // Null for a capture in memory; then `memory` and `decoder` must both be set, since the
    // methods fall back to them without a check.
    std::unique_ptr<ReadAhead> file;
    std::shared_ptr<const std::vector<std::uint8_t>> memory;
    std::optional<FrameDecoder> decoder;  // of the capture in memory
    std::size_t begin = 0;                // its unread bytes start here

    // Loops over records until one holds a transport segment. Reaching the end or failing leaves
    // `begin` in place, so a further call meets the same bytes and gives the same answer.
    tl::expected<std::optional<CapturedPacket>, std::string> next_from_memory() {
        const std::span<const std::uint8_t> bytes(*memory);
        // Every path returns this one object, built in the caller's place,
        // and the packet is decoded straight into it.
        tl::expected<std::optional<CapturedPacket>, std::string> result(tl::in_place,
                                                                        std::in_place);
        for (;;) {
            auto step = decoder->step(bytes.subspan(begin));
            if (!step) {
                result = tl::unexpected(std::move(step.error()));
                return result;
            }
            if (std::holds_alternative<NeedBytes>(*step)) {
                if (auto error = decoder->end_error(bytes.size() - begin)) {
                    result = tl::unexpected(std::move(*error));
                } else {
                    // An empty optional inside a successful result marks a clean end, apart from
                    // an error.
                    result->reset();
                }
                return result;
            }
            const DecodeStep& done = std::get<DecodeStep>(*step);
            // Advances before the frame is judged, so a frame without a segment is skipped rather
            // than read again. The frame views `memory`, not the front of the walk, so it is still
            // valid below.
            begin += done.consumed;
            // A TCP segment with an empty payload is returned too; callers that want data must
            // test for it.
            if (done.frame && decode_transport_segment(*done.frame, **result)) return result;
        }
    }
};

CaptureStream::CaptureStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
CaptureStream::CaptureStream(CaptureStream&&) noexcept = default;
CaptureStream& CaptureStream::operator=(CaptureStream&&) noexcept = default;
// The special members are defined here because State is complete in this file, which destroying
// the unique_ptr to it requires.
CaptureStream::~CaptureStream() = default;

tl::expected<CaptureStream, std::string> CaptureStream::open(const std::filesystem::path& path,
                                                             std::optional<std::uint64_t> length) {
    auto opened = open_read_ahead(path, kReadAloneBytes, length);
    if (!opened) return tl::unexpected(std::move(opened.error()));
    auto state = std::make_unique<State>(opened->format, opened->size);
    state->file = std::move(opened->packets);
    return CaptureStream(std::move(state));
}

tl::expected<CaptureStream, std::string> CaptureStream::open_bytes(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    // A null pointer is treated as an empty capture, which the sniffing below rejects as too
    // short.
    if (!bytes) bytes = std::make_shared<const std::vector<std::uint8_t>>();
    const auto format = sniff_capture_format(*bytes);
    if (!format) return tl::unexpected(format.error());
    auto state = std::make_unique<State>(*format, bytes->size());
    state->memory = std::move(bytes);
    // The decoder starts from byte 0 again, as sniffing consumed nothing and `begin` is 0.
    state->decoder.emplace(*format);
    return CaptureStream(std::move(state));
}

CaptureFormat CaptureStream::format() const {
    return state_->format;
}

std::uint64_t CaptureStream::frame_count() const {
    // For a capture in memory this is the number of frames walked so far, including those that
    // next skipped.
    return state_->file ? state_->file->frame_count() : state_->decoder->frame_count();
}

std::uint64_t CaptureStream::file_size() const {
    return state_->file_size;
}

tl::expected<std::optional<CapturedPacket>, std::string> CaptureStream::next() {
    return state_->file ? state_->file->next() : state_->next_from_memory();
}

}  // namespace ondrel::pcap
