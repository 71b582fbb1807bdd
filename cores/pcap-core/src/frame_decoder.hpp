#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <ondrel/bytes/byte_reader.hpp>
#include <tl/expected.hpp>

#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {

// decode_transport_segment into `packet`, which holds nothing useful when the
// frame holds no segment: the stream fills its one result in place.
[[nodiscard]] bool decode_transport_segment(const RawCaptureFrame& frame, CapturedPacket& packet);

// One step over the front of the unread bytes: how many it took and the
// frame they held, when they held one (a packet record or packet block).
struct DecodeStep {
    std::size_t consumed = 0;
    std::optional<RawCaptureFrame> frame;
};

// The front must hold at least `count` bytes before the next step.
struct NeedBytes {
    std::size_t count = 0;
};

using StepResult = std::variant<DecodeStep, NeedBytes>;

// The record walk of a classic pcap file.
class PcapRecords {
  public:
    [[nodiscard]] tl::expected<StepResult, std::string> step(std::span<const std::uint8_t> front,
                                                             std::uint64_t index);
    [[nodiscard]] std::optional<std::string> end_error(std::size_t left) const;

  private:
    bool header_read_ = false;
    bool nanoseconds_ = false;
    bytes::ByteOrder order_ = bytes::ByteOrder::Little;
    std::uint32_t link_type_ = 0;
};

// Resolutions reach 10^127 units per second, so the division needs 128 bits.
__extension__ typedef unsigned __int128 Uint128;

struct PcapngInterface {
    Uint128 units_per_second = 1'000'000;
    std::uint16_t link_type = 0;
    std::uint32_t snaplen = 0;
};

// The block walk of a pcapng file: the byte order and interfaces of the
// current section.
class PcapngBlocks {
  public:
    [[nodiscard]] tl::expected<StepResult, std::string> step(std::span<const std::uint8_t> front,
                                                             std::uint64_t index);
    [[nodiscard]] std::optional<std::string> end_error(std::size_t left) const;

  private:
    std::optional<bytes::ByteOrder> order_;
    std::vector<PcapngInterface> interfaces_;
};

// Reads a capture one record or block at a time, from whatever part of the
// file the caller holds: the whole file in memory or a window of a stream.
// Frames view the bytes given to the step that found them.
class FrameDecoder {
  public:
    explicit FrameDecoder(CaptureFormat format) {
        if (format == CaptureFormat::Pcapng) walk_ = PcapngBlocks{};
    }

    [[nodiscard]] tl::expected<StepResult, std::string> step(std::span<const std::uint8_t> front) {
        auto result = std::visit([&](auto& walk) { return walk.step(front, count_); }, walk_);
        if (result) {
            if (const auto* done = std::get_if<DecodeStep>(&*result); done && done->frame) ++count_;
        }
        return result;
    }

    // The error for a file that ends with `left` bytes that make no step;
    // none when it may end there.
    [[nodiscard]] std::optional<std::string> end_error(std::size_t left) const {
        return std::visit([&](const auto& walk) { return walk.end_error(left); }, walk_);
    }

    [[nodiscard]] std::uint64_t frame_count() const { return count_; }

  private:
    std::variant<PcapRecords, PcapngBlocks> walk_;
    std::uint64_t count_ = 0;
};

}  // namespace ondrel::pcap
