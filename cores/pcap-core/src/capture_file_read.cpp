/*
 * Loads a capture from disk into one CaptureFile by pulling packets from a CaptureStream until it
 * runs dry. Payloads are copied into a PayloadStore as they arrive, and the finished file holds
 * that store, so its packets no longer depend on the stream. A stream error or a failed allocation
 * while packets are gathered discards the partial result.
 */
#include <memory>
#include <new>
#include <vector>

#include <fmt/format.h>

#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/capture_stream.hpp"

namespace ondrel::pcap {
namespace {

// Payloads copied out of the stream into chunks that never move, so that the
// packets can view them for as long as the file lives.
class PayloadStore {
  public:
    // Returns a view of the copy. When the payload does not fit, a new chunk is opened and the
    // tail of the old one stays unused: with 148,576 bytes of room, a 200,000-byte payload starts
    // a fresh chunk. A payload above 1 MiB gets a chunk of exactly its own size.
    std::span<const std::uint8_t> keep(std::span<const std::uint8_t> bytes) {
        if (chunks_.empty() || room_ < bytes.size()) {
            const std::size_t size = std::max(kChunkBytes, bytes.size());
            chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
            room_ = size;
            used_ = 0;
        }
        std::uint8_t* at = chunks_.back().get() + used_;
        std::copy(bytes.begin(), bytes.end(), at);
        used_ += bytes.size();
        room_ -= bytes.size();
        return {at, bytes.size()};
    }

  private:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    // Growing this vector moves the pointers, not the arrays they own, so views handed out earlier
    // stay valid.
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::size_t used_ = 0;
    std::size_t room_ = 0;
};

}  // namespace

tl::expected<CaptureFile, std::string> read_capture_file(const std::filesystem::path& path,
                                                         std::uint64_t max_bytes) {
    auto stream = CaptureStream::open(path);
    if (!stream) return tl::unexpected(std::move(stream.error()));
    // Checked before any packet is pulled; a file of exactly max_bytes is accepted.
    if (stream->file_size() > max_bytes) {
        return tl::unexpected(
            fmt::format("failed to read {}: file of {} bytes is larger than the {} bytes allowed",
                        path.string(), stream->file_size(), max_bytes));
    }
    CaptureFile file;
    file.format = stream->format();
    auto store = std::make_shared<PayloadStore>();
    try {
        for (;;) {
            auto packet = stream->next();
            if (!packet) return tl::unexpected(std::move(packet.error()));
            if (!*packet) break;
            // Segments without payload are left out, as parse_capture does through
            // decode_link_layer.
            if ((*packet)->payload.empty()) continue;
            CapturedPacket kept = **packet;
            // Must come before the push, so that the stored packet views the store and not the
            // stream's bytes.
            kept.payload = store->keep(kept.payload);
            file.packets.push_back(kept);
        }
    } catch (const std::bad_alloc&) {
        return tl::unexpected(
            fmt::format("failed to read {}: not enough memory for its packets", path.string()));
    }
    file.frame_count = stream->frame_count();
    file.storage = std::move(store);
    return file;
}

}  // namespace ondrel::pcap
