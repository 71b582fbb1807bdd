/*
 * Reads a capture file block by block and turns each block into decoded packets. load fills a
 * block from the file, and walk steps the decoder through it until the decoder needs more bytes;
 * that unread tail is carried to the front of the next block. read_start comes first, then
 * walk_start with the format, which creates the decoder, and then fill for each further block. The
 * tail is only pointed to, so its block must stay untouched until a different block has been
 * loaded.
 */
#include "block_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace ondrel::pcap {
namespace {

// Long reads, few of them, and each block still in the processor's cache
// when it is walked.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// Drops the old bytes before allocating, so the two buffers never exist together. The capacity is
// zeroed first and stays right if the allocation throws.
void make_room(PacketBlock& block, std::size_t size) {
    if (block.capacity >= size) return;
    block.bytes.reset();
    block.capacity = 0;
    block.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    block.capacity = size;
}

}  // namespace

BlockReader::BlockReader(std::string path, file::FileStream file)
    : path_(std::move(path)), file_(std::move(file)) {}

std::size_t BlockReader::load(PacketBlock& block, std::size_t least) {
    block.packets.clear();
    block.error.reset();
    block.thrown = nullptr;
    block.cut_by_end = false;
    block.last = false;
    const std::size_t carried = carried_size_;
    // Never more than the file can still hold: a record that claims
    // gigabytes in a small file is found truncated, not allocated.
    const std::uint64_t could_come =
        carried + (file_.size_at_open() - std::min(file_.size_at_open(), file_.position()));
    // With 100 KiB carried, 50 KiB left in the file and 1 GiB asked for, this takes 150 + 256 =
    // 406 KiB. The surplus leaves the block partly empty, which is how the end is noticed below.
    make_room(block, static_cast<std::size_t>(std::max<std::uint64_t>(
                         kBlockBytes, std::min<std::uint64_t>(least, could_come + kBlockBytes))));
    if (carried != 0) std::memcpy(block.bytes.get(), carried_, carried);
    carried_ = nullptr;
    carried_size_ = 0;
    auto got =
        file_.read(std::span<std::uint8_t>(block.bytes.get() + carried, block.capacity - carried));
    if (!got) {
        block.error = fmt::format("failed to read {}: {}", path_, got.error().reason);
        block.last = true;
        return 0;
    }
    const std::size_t end = carried + *got;
    if (end < block.capacity) at_end_ = true;
    return end;
}

void BlockReader::walk(PacketBlock& block, std::size_t end) {
    const std::uint8_t* data = block.bytes.get();
    std::size_t begin = 0;
    for (;;) {
        auto step = decoder_->step(std::span<const std::uint8_t>(data + begin, end - begin));
        if (!step) {
            block.error = std::move(step.error());
            block.last = true;
            break;
        }
        if (const auto* need = std::get_if<NeedBytes>(&*step)) {
            if (at_end_) {
                // The decoder judges whether the leftover bytes are an error; only such an error
                // counts as cut by the end.
                block.error = decoder_->end_error(end - begin);
                block.cut_by_end = block.error.has_value();
                block.last = true;
            } else {
                carried_ = data + begin;
                carried_size_ = end - begin;
                needed_ = need->count;
            }
            break;
        }
        const DecodeStep& done = std::get<DecodeStep>(*step);
        begin += done.consumed;
        if (done.frame) {
            CapturedPacket& packet = block.packets.emplace_back();
            // Decoded in place; a frame without a usable segment is taken out again but stays in
            // the frame count.
            if (!decode_transport_segment(*done.frame, packet)) block.packets.pop_back();
        }
    }
    block.frame_count = decoder_->frame_count();
}

tl::expected<std::span<const std::uint8_t>, std::string> BlockReader::read_start(
    PacketBlock& block) {
    start_end_ = load(block, 0);
    if (block.error) return tl::unexpected(std::move(*block.error));
    return std::span<const std::uint8_t>(block.bytes.get(), start_end_);
}

void BlockReader::walk_start(PacketBlock& block, CaptureFormat format) {
    decoder_.emplace(format);
    walk(block, start_end_);
}

void BlockReader::fill(PacketBlock& block) {
    const std::size_t end = load(block, needed_);
    if (block.error) {
        // walk is skipped after a failed read, so the count is set here.
        block.frame_count = decoder_->frame_count();
        return;
    }
    walk(block, end);
}

}  // namespace ondrel::pcap
