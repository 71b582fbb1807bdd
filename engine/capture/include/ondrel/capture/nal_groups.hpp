#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <ondrel/media/nal_event.hpp>

namespace ondrel::capture {

// Unwrapping state of video RTP timestamps: the last timestamp that moved the
// clock forward and its unwrapped position.
struct FrameClock {
    std::uint32_t last_rtp_timestamp = 0;
    std::int64_t position = 0;
};

// Keys of unwrapped RTP timestamps; the state only moves forward.
std::int64_t unwrap_rtp_timestamp(std::optional<FrameClock>& clock, std::uint32_t rtp_timestamp);

// The NAL events of one unwrapped timestamp, in arrival order.
struct NalGroup {
    std::uint32_t rtp_timestamp = 0;  // of the first event put into the group
    std::vector<media::NalEvent> events;
};

// NAL events grouped by unwrapped timestamp as they arrive, keeping only what
// can become an access unit: the groups of the smallest keys, at most
// kMaxGroups, each with at most kMaxEventsPerGroup events. Events without a
// timestamp never form a group.
class NalGroups {
  public:
    static constexpr std::size_t kMaxGroups = 360;
    static constexpr std::size_t kMaxEventsPerGroup = 4096;

    void add(media::NalEvent event);
    [[nodiscard]] const std::map<std::int64_t, NalGroup>& groups() const { return groups_; }
    // Whether a group of this key is or may still be kept.
    [[nodiscard]] bool may_keep(std::int64_t key) const;

  private:
    std::optional<FrameClock> clock_;
    std::map<std::int64_t, NalGroup> groups_;
};

}  // namespace ondrel::capture
