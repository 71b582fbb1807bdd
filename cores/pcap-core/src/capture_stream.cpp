#include "ondrel/pcap/capture_stream.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <ondrel/file/file_stream.hpp>

#include "frame_decoder.hpp"
#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

// Large enough that reads are few and long, small enough that the bytes a
// read copies are still in the processor's cache when the walk reaches them;
// records larger than this grow it.
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;

}  // namespace

struct CaptureStream::State {
    State(std::string name, file::FileStream opened)
        : path(std::move(name)), file(std::move(opened)), buffer(kBufferBytes) {}
    // A capture held in memory: every byte is there from the start.
    explicit State(std::shared_ptr<const std::vector<std::uint8_t>> held)
        : memory(std::move(held)), end(memory->size()), at_end(true) {}

    std::string path;
    std::optional<file::FileStream> file;
    std::shared_ptr<const std::vector<std::uint8_t>> memory;
    std::vector<std::uint8_t> buffer;
    std::size_t begin = 0;  // unread bytes are [begin, end)
    std::size_t end = 0;
    bool at_end = false;
    CaptureFormat format = CaptureFormat::Pcap;
    std::optional<FrameDecoder> decoder;

    std::span<const std::uint8_t> unread() const {
        const std::span<const std::uint8_t> bytes =
            memory ? std::span<const std::uint8_t>(*memory) : std::span<const std::uint8_t>(buffer);
        return bytes.subspan(begin, end - begin);
    }

    std::string failure(const file::FileError& error) const {
        return fmt::format("failed to read {}: {}", path, error.reason);
    }

    // Reads until the unread bytes number at least `wanted` or the file ends.
    tl::expected<void, std::string> fill(std::size_t wanted) {
        if (wanted > buffer.size()) {
            // Never more than the file can still hold: a record that claims
            // gigabytes in a small file is found truncated, not allocated.
            const std::uint64_t could_come =
                (end - begin) +
                (file->size_at_open() - std::min(file->size_at_open(), file->position()));
            const auto size = static_cast<std::size_t>(
                std::min<std::uint64_t>(wanted, could_come + kBufferBytes));
            if (size > buffer.size()) {
                std::vector<std::uint8_t> bigger(size);
                std::memcpy(bigger.data(), buffer.data() + begin, end - begin);
                buffer = std::move(bigger);
                end -= begin;
                begin = 0;
            }
        }
        if (begin != 0) {
            std::memmove(buffer.data(), buffer.data() + begin, end - begin);
            end -= begin;
            begin = 0;
        }
        auto got = file->read(std::span<std::uint8_t>(buffer).subspan(end));
        if (!got) return tl::unexpected(failure(got.error()));
        end += *got;
        if (end < buffer.size()) at_end = true;
        return {};
    }
};

CaptureStream::CaptureStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
CaptureStream::CaptureStream(CaptureStream&&) noexcept = default;
CaptureStream& CaptureStream::operator=(CaptureStream&&) noexcept = default;
CaptureStream::~CaptureStream() = default;

tl::expected<CaptureStream, std::string> CaptureStream::open(const std::filesystem::path& path) {
    auto file = file::FileStream::open(path);
    if (!file) {
        return tl::unexpected(
            fmt::format("failed to read {}: {}", path.string(), file.error().reason));
    }
    auto state = std::make_unique<State>(path.string(), std::move(*file));
    if (auto filled = state->fill(4); !filled) return tl::unexpected(std::move(filled.error()));
    return start(std::move(state));
}

tl::expected<CaptureStream, std::string> CaptureStream::open_bytes(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    if (!bytes) bytes = std::make_shared<const std::vector<std::uint8_t>>();
    return start(std::make_unique<State>(std::move(bytes)));
}

tl::expected<CaptureStream, std::string> CaptureStream::start(std::unique_ptr<State> state) {
    const auto format = sniff_capture_format(state->unread());
    if (!format) return tl::unexpected(format.error());
    state->format = *format;
    state->decoder.emplace(*format);
    return CaptureStream(std::move(state));
}

CaptureFormat CaptureStream::format() const {
    return state_->format;
}

std::uint64_t CaptureStream::frame_count() const {
    return state_->decoder->frame_count();
}

std::uint64_t CaptureStream::file_size() const {
    return state_->memory ? state_->memory->size() : state_->file->size_at_open();
}

tl::expected<std::optional<CapturedPacket>, std::string> CaptureStream::next() {
    State& s = *state_;
    // Every path returns this one object, built in the caller's place, and the
    // packet is decoded straight into it.
    tl::expected<std::optional<CapturedPacket>, std::string> result(tl::in_place, std::in_place);
    for (;;) {
        auto step = s.decoder->step(s.unread());
        if (!step) {
            result = tl::unexpected(std::move(step.error()));
            return result;
        }
        if (const auto* need = std::get_if<NeedBytes>(&*step)) {
            if (s.at_end) {
                if (auto error = s.decoder->end_error(s.end - s.begin)) {
                    result = tl::unexpected(std::move(*error));
                } else {
                    result->reset();
                }
                return result;
            }
            if (auto filled = s.fill(need->count); !filled) {
                result = tl::unexpected(std::move(filled.error()));
                return result;
            }
            continue;
        }
        const DecodeStep& done = std::get<DecodeStep>(*step);
        s.begin += done.consumed;
        if (done.frame && decode_transport_segment(*done.frame, **result)) return result;
    }
}

}  // namespace ondrel::pcap
