#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <ondrel/file/file_stream.hpp>
#include <tl/expected.hpp>

#include "frame_decoder.hpp"
#include "ondrel/pcap/capture.hpp"

namespace ondrel::pcap {

// One stretch of the file and the packets found in it, which view its bytes.
struct PacketBlock {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::vector<CapturedPacket> packets;
    std::uint64_t frame_count = 0;  // records read up to the end of this block
    std::optional<std::string> error;
    std::exception_ptr thrown;  // what filling it threw, for the stream's caller
    bool last = false;          // nothing follows: the file ended or failed here
    // The error is a record cut by the end of what the stream reads.
    bool cut_by_end = false;
};

// Reads a capture file block by block. A record cut by the end of a block is
// carried to the front of the next one, which is made larger when a record
// does not fit.
class BlockReader {
  public:
    BlockReader(std::string path, file::FileStream file);

    // Reads the first block without walking it, so that the format can be
    // told from its bytes.
    [[nodiscard]] tl::expected<std::span<const std::uint8_t>, std::string> read_start(
        PacketBlock& block);
    // Walks what read_start left in `block` as a capture of `format`.
    void walk_start(PacketBlock& block, CaptureFormat format);
    // Reads and walks the next block. Its bytes must not be the ones the
    // block before it left a cut record in.
    void fill(PacketBlock& block);
    // Bytes of the file read so far.
    [[nodiscard]] std::uint64_t bytes_read() const { return file_.position(); }
    // Whether the file now holds bytes past the ones read.
    [[nodiscard]] bool file_holds_more() const { return file_.holds_more(); }

  private:
    // Returns how many bytes the block holds: the carried record, then what was read.
    std::size_t load(PacketBlock& block, std::size_t least);
    void walk(PacketBlock& block, std::size_t end);

    std::string path_;
    file::FileStream file_;
    std::optional<FrameDecoder> decoder_;
    // The cut record at the end of the last block, and what it needs.
    const std::uint8_t* carried_ = nullptr;
    std::size_t carried_size_ = 0;
    std::size_t needed_ = 0;
    std::size_t start_end_ = 0;  // what read_start left in its block
    bool at_end_ = false;
};

}  // namespace ondrel::pcap
