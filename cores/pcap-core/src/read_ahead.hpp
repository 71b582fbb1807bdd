#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <tl/expected.hpp>

#include "block_reader.hpp"
#include "ondrel/pcap/capture.hpp"

namespace ondrel::pcap {

// The packets of a capture file, read a few blocks ahead of the caller by a
// thread of its own, so that the kernel's copy of the next blocks overlaps
// the caller's work on this one. The caller's next() reads the blocks itself
// until `alone_bytes` of the file are read, and further on when no thread is
// to be had.
class ReadAhead {
  public:
    // `first` holds the walked first block; the reader goes on after it.
    ReadAhead(BlockReader reader, PacketBlock first, std::uint64_t alone_bytes);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // Stops the thread, wherever it is.
    ~ReadAhead();

    // The next packet, absent after the last; its payload stays valid until
    // the next call. A block's error comes after its packets.
    [[nodiscard]] tl::expected<std::optional<CapturedPacket>, std::string> next();
    // Records read up to the end of the block the last packet came from.
    [[nodiscard]] std::uint64_t frame_count() const { return frame_count_; }

  private:
    static constexpr std::uint32_t kBlocks = 4;

    void fill_next();
    void run_filler();
    // Whether the thread runs now, started if it is time.
    bool filler_runs();

    BlockReader reader_;
    std::uint64_t alone_bytes_;
    bool thread_refused_ = false;
    // Block n lives in blocks_[n % kBlocks]. The filler counts the blocks it
    // filled in `filled_`; the caller walks them in turn and counts the ones
    // it is done with in `taken_`.
    std::array<PacketBlock, kBlocks> blocks_;
    std::atomic<std::uint32_t> filled_{1};
    std::atomic<std::uint32_t> taken_{0};
    std::atomic<bool> stop_{false};
    std::thread filler_;
    bool holding_ = false;  // the caller walks blocks_[taken_ % kBlocks]
    std::size_t next_packet_ = 0;
    std::uint64_t frame_count_ = 0;
};

// What a stream reads alone before its thread takes over. A caller's work per
// packet is heaviest at the start of a capture (an import keeps its first
// packets whole), and that work reads the bytes faster from its own cache
// than from another thread's; a small capture is read without a thread at all.
inline constexpr std::uint64_t kReadAloneBytes = std::uint64_t{64} << 20;

// A capture file opened for reading ahead, with the format its first bytes show.
struct ReadAheadFile {
    CaptureFormat format = CaptureFormat::Pcap;
    std::uint64_t size = 0;  // read: the size when it was opened, or the length asked for
    std::unique_ptr<ReadAhead> packets;
};

// Reads the size the file has now, or its first `length` bytes. Errors on the
// file read "failed to read {path}: {reason}"; a file too short to have a
// format gives the reader's text.
[[nodiscard]] tl::expected<ReadAheadFile, std::string> open_read_ahead(
    const std::filesystem::path& path, std::uint64_t alone_bytes = kReadAloneBytes,
    std::optional<std::uint64_t> length = std::nullopt);

}  // namespace ondrel::pcap
