#include "read_ahead.hpp"

#include <exception>
#include <utility>

#include <fmt/format.h>
#include <ondrel/file/file_stream.hpp>

#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {
namespace {

// When both sides keep pace a wait is short: a waiting side looks again for
// a while before it sleeps, which spares a wake-up per block.
constexpr int kSpins = 4096;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Returns once `ready` holds for the counter's value.
template <class Ready>
void wait_for(const std::atomic<std::uint32_t>& counter, Ready&& ready) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (ready(counter.load(std::memory_order_acquire))) return;
        relax();
    }
    for (;;) {
        const std::uint32_t seen = counter.load(std::memory_order_acquire);
        if (ready(seen)) return;
        counter.wait(seen, std::memory_order_acquire);
    }
}

}  // namespace

ReadAhead::ReadAhead(BlockReader reader, PacketBlock first, std::uint64_t alone_bytes)
    : reader_(std::move(reader)), alone_bytes_(alone_bytes) {
    blocks_[0] = std::move(first);
}

bool ReadAhead::filler_runs() {
    if (filler_.joinable()) return true;
    if (thread_refused_ || reader_.bytes_read() < alone_bytes_) return false;
    try {
        filler_ = std::thread([this] { run_filler(); });
    } catch (const std::exception&) {
        // No thread to be had: next() reads each block itself.
        thread_refused_ = true;
    }
    return filler_.joinable();
}

ReadAhead::~ReadAhead() {
    if (!filler_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    // Wakes a filler that waits for room.
    taken_.fetch_add(kBlocks, std::memory_order_acq_rel);
    taken_.notify_all();
    filler_.join();
}

void ReadAhead::fill_next() {
    const std::uint32_t n = filled_.load(std::memory_order_relaxed);
    PacketBlock& block = blocks_[n % kBlocks];
    try {
        reader_.fill(block);
    } catch (...) {
        block.thrown = std::current_exception();
        block.last = true;
    }
    filled_.store(n + 1, std::memory_order_release);
    filled_.notify_one();
}

void ReadAhead::run_filler() {
    for (;;) {
        const std::uint32_t n = filled_.load(std::memory_order_relaxed);
        wait_for(taken_, [&](std::uint32_t done) {
            return stop_.load(std::memory_order_acquire) || n - done < kBlocks;
        });
        if (stop_.load(std::memory_order_acquire)) return;
        fill_next();
        if (blocks_[n % kBlocks].last) return;
    }
}

tl::expected<std::optional<CapturedPacket>, std::string> ReadAhead::next() {
    for (;;) {
        if (holding_) {
            const PacketBlock& block = blocks_[taken_.load(std::memory_order_relaxed) % kBlocks];
            if (next_packet_ < block.packets.size()) {
                // Another thread wrote these bytes: asking early hides the wait.
                if (next_packet_ + 2 < block.packets.size())
                    __builtin_prefetch(block.packets[next_packet_ + 2].payload.data());
                return block.packets[next_packet_++];
            }
            if (block.thrown) std::rethrow_exception(block.thrown);
            if (block.error) {
                // A record cut by the end of what the stream reads, in a
                // file that holds more by now, is the one its writer was in
                // the middle of when the file was opened: the capture ends
                // before it. Asked only now, so that the writer had the
                // whole read to finish it.
                if (block.cut_by_end && reader_.file_holds_more()) return std::nullopt;
                return tl::unexpected(*block.error);
            }
            if (block.last) return std::nullopt;
            holding_ = false;
            taken_.fetch_add(1, std::memory_order_acq_rel);
            taken_.notify_one();
        }
        const std::uint32_t wanted = taken_.load(std::memory_order_relaxed);
        if (filled_.load(std::memory_order_relaxed) == wanted && !filler_runs()) fill_next();
        wait_for(filled_, [&](std::uint32_t count) { return count != wanted; });
        holding_ = true;
        next_packet_ = 0;
        frame_count_ = blocks_[wanted % kBlocks].frame_count;
    }
}

tl::expected<ReadAheadFile, std::string> open_read_ahead(const std::filesystem::path& path,
                                                         std::uint64_t alone_bytes,
                                                         std::optional<std::uint64_t> length) {
    auto file = length ? file::FileStream::open(path, *length) : file::FileStream::open(path);
    if (!file) {
        return tl::unexpected(
            fmt::format("failed to read {}: {}", path.string(), file.error().reason));
    }
    const std::uint64_t size = file->size_at_open();
    BlockReader reader(path.string(), std::move(*file));
    PacketBlock first;
    const auto start = reader.read_start(first);
    if (!start) return tl::unexpected(start.error());
    const auto format = sniff_capture_format(*start);
    if (!format) return tl::unexpected(format.error());
    reader.walk_start(first, *format);
    return ReadAheadFile{
        *format, size,
        std::make_unique<ReadAhead>(std::move(reader), std::move(first), alone_bytes)};
}

}  // namespace ondrel::pcap
