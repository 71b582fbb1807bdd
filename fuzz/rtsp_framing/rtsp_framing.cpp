// The frame decoder over a byte stream cut at arbitrary points must deliver
// the same items as over the whole stream at once, and the items must be the
// stream's own bytes in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <variant>
#include <vector>

#include "ondrel/rtsp/frames.hpp"

namespace {

using ondrel::rtsp::RtspFrame;
using ondrel::rtsp::RtspStreamItem;

constexpr std::uint64_t kBodyLimit = 1 << 20;

// Feeds `stream` in pieces whose sizes come from `cuts`, draining after each.
std::vector<RtspStreamItem> run(const std::vector<std::uint8_t>& stream,
                                const std::vector<std::size_t>& cuts) {
    std::vector<RtspStreamItem> items;
    std::vector<std::uint8_t> buffer;
    std::optional<RtspFrame> pending;
    std::size_t at = 0, cut = 0;
    while (at < stream.size()) {
        const std::size_t want = ondrel::rtsp::next_read_size(buffer.size(), pending);
        if (want == 0) std::abort();  // a reader must always be able to ask for bytes
        std::size_t take = cuts.empty() ? want : std::min(want, cuts[cut++ % cuts.size()]);
        take = std::min(take, stream.size() - at);
        buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
        while (auto item = ondrel::rtsp::take_rtsp_item(buffer, pending, kBodyLimit)) {
            items.push_back(std::move(*item));
            if (std::holds_alternative<ondrel::rtsp::RtspItemFailed>(items.back())) return items;
        }
    }
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // First byte: how many following bytes are cut sizes (1..16 each).
    const std::size_t cut_count = std::min<std::size_t>(data[0] % 8, size - 1);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cut_count; ++i) cuts.push_back(1 + data[1 + i] % 16);
    const std::vector<std::uint8_t> stream(data + 1 + cut_count, data + size);

    const auto pieces = run(stream, cuts);
    const auto reads = run(stream, {});
    if (pieces != reads) std::abort();

    std::size_t offset = 0;
    for (const auto& item : pieces) {
        if (const auto* message = std::get_if<ondrel::rtsp::RtspItemMessage>(&item)) {
            if (!std::equal(message->bytes.begin(), message->bytes.end(),
                            stream.begin() + static_cast<std::ptrdiff_t>(offset)))
                std::abort();
            offset += message->bytes.size();
        } else if (const auto* frame = std::get_if<ondrel::rtsp::RtspItemInterleaved>(&item)) {
            if (stream[offset] != '$' || stream[offset + 1] != frame->channel) std::abort();
            offset += 4 + frame->payload.size();
        }
    }
    if (offset > stream.size()) std::abort();
    return 0;
}
