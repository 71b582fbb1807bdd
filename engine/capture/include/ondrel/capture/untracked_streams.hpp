#pragma once

#include <cstdint>
#include <vector>

namespace ondrel::capture {

// Streams one recording analyses. A camera sends a handful; a capture with a
// new SSRC in every packet would otherwise cost analyzer state per packet.
inline constexpr std::size_t kMaxTrackedStreams = 1024;

// Packets of the SSRCs beyond kMaxTrackedStreams: counted, not analysed.
// Distinct SSRCs are told apart in a flat table of 4 bytes per SSRC up to
// kMaxCountedSsrcs; past that the count is a lower bound.
class UntrackedStreams {
  public:
    static constexpr std::size_t kMaxCountedSsrcs = std::size_t{1} << 20;

    UntrackedStreams();

    void add_packet(std::uint32_t ssrc);

    [[nodiscard]] std::uint64_t packets() const { return packets_; }
    [[nodiscard]] std::uint64_t streams() const { return streams_; }
    // Whether SSRCs went uncounted because the table was full.
    [[nodiscard]] bool streams_saturated() const { return saturated_; }

  private:
    [[nodiscard]] std::size_t slot_of(std::uint32_t ssrc) const;
    void grow();

    // Open addressing; 0 marks a free slot, so SSRC 0 has a flag of its own.
    std::vector<std::uint32_t> slots_;
    std::uint32_t seed_ = 0;
    bool zero_seen_ = false;
    bool saturated_ = false;
    std::uint64_t packets_ = 0;
    std::uint64_t streams_ = 0;
};

}  // namespace ondrel::capture
