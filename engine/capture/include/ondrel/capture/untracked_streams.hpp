#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::capture {

// Streams one recording analyses. A camera sends a handful; a capture with a
// new SSRC in every packet would otherwise cost analyzer state per packet.
inline constexpr std::size_t kMaxTrackedStreams = 1024;

// SSRCs whose packets are counted, not analysed: the untracked ones, whose
// packets came past kMaxTrackedStreams or after their first packet left the
// full store of held first packets, and the lone ones, whose one packet left
// that store and which sent nothing since. A lone SSRC that sends again
// becomes untracked with its first packet, so every packet of an SSRC is
// counted in one place. SSRCs are told apart in a flat table of 4 bytes per
// SSRC up to kMaxCountedSsrcs; past that the counts are bounds.
class UntrackedStreams {
  public:
    static constexpr std::size_t kMaxCountedSsrcs = std::size_t{1} << 20;

    UntrackedStreams();

    // A packet of an SSRC that is not analysed.
    void add_packet(std::uint32_t ssrc);
    // The one packet of an SSRC that left the held store.
    void add_lone(std::uint32_t ssrc);
    // Whether the SSRC's packets are counted here (as untracked or lone).
    [[nodiscard]] bool contains(std::uint32_t ssrc) const;
    // Whether any SSRC is known here, a cheaper test first.
    [[nodiscard]] bool empty() const { return stored_ == 0 && zero_ == Kind::none; }

    [[nodiscard]] std::uint64_t packets() const { return packets_; }
    [[nodiscard]] std::uint64_t streams() const { return streams_; }
    [[nodiscard]] std::uint64_t lone_packets() const { return lone_; }
    // Whether SSRCs went uncounted because the table was full.
    [[nodiscard]] bool streams_saturated() const { return saturated_; }

  private:
    enum class Kind : std::uint8_t { none, untracked, lone };

    enum class Room : std::uint8_t { kept, grown, none };

    [[nodiscard]] std::size_t slot_of(std::uint32_t ssrc) const;
    // The SSRC's kind and, when the table has slots, the slot its search
    // ended at: its own, or the free one it would take.
    [[nodiscard]] Kind kind_of(std::uint32_t ssrc, std::size_t& slot) const;
    // Room for one more SSRC, growing the table when it is half full.
    [[nodiscard]] Room make_room();
    [[nodiscard]] std::optional<std::size_t> place_for(std::uint32_t ssrc, std::size_t missed_at);
    void grow();

    // Open addressing; 0 marks a free slot, so SSRC 0 has a state of its own.
    // A lone SSRC's slot has its bit set in `lone_slots_`, which is only
    // allocated once a lone SSRC comes.
    std::vector<std::uint32_t> slots_;
    std::vector<bool> lone_slots_;
    std::uint32_t seed_ = 0;
    Kind zero_ = Kind::none;
    bool saturated_ = false;
    std::uint64_t stored_ = 0;  // SSRCs in `slots_`
    std::uint64_t packets_ = 0;
    std::uint64_t streams_ = 0;
    std::uint64_t lone_ = 0;
};

}  // namespace ondrel::capture
