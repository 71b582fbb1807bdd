#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// What the access unit of one unwrapped timestamp needs of its NAL events, in
// arrival order. Only this is kept rather than the events themselves: a long
// capture can put thousands of events on the groups it keeps.
struct NalGroup {
    static constexpr std::size_t kShownKinds = 4;

    std::uint32_t rtp_timestamp = 0;  // of the first event put into the group
    std::size_t event_count = 0;
    std::vector<std::string> shown_kinds;  // of the first kShownKinds events
    bool keyframe = false;                 // a kind names an IDR or CRA picture
    bool parameter_set = false;            // a kind names a VPS, SPS or PPS
    bool non_idr_or_trail = false;         // a kind names a non-IDR or trailing picture
    bool picture = false;                  // a kind may carry a picture (see NalKindFlags)
    std::vector<std::string> packet_ids;
    std::vector<std::string> details;
};

// What a NAL event's kind names, read once per event: the kind is matched
// ASCII case-blind against the same few words by everything that records it.
struct NalKindFlags {
    bool keyframe = false;  // "idr" or "cra", but not "non-idr"/"non_idr"
    bool vps = false;
    bool sps = false;
    bool pps = false;
    bool non_idr_or_trail = false;  // "non-idr" or "trail"
    // Anything but a delimiter, SEI or parameter set (also inside an
    // aggregation or fragment) and the fragment markers beside them.
    bool picture = true;
};
[[nodiscard]] NalKindFlags classify_nal_kind(std::string_view kind);

// classify_nal_kind with the answers for recent kinds kept: a stream repeats
// a handful of kinds for every frame. A kind has one slot, picked from its
// length and three of its letters so that the kinds the depacketisers name
// get slots of their own, and replaces what the slot held.
class NalKindCache {
  public:
    [[nodiscard]] NalKindFlags classify(std::string_view kind);

  private:
    struct Entry {
        std::array<char, 24> text{};
        std::uint8_t size = 0;  // 0: empty
        NalKindFlags flags;
    };
    std::array<Entry, 64> entries_{};
};

class NalGroups {
  public:
    static constexpr std::size_t kMaxGroups = 360;
    static constexpr std::size_t kMaxEventsPerGroup = 4096;

    // Adds a stamped note under `key`, its timestamp unwrapped on the clock
    // that also keys the frame totals, so that the two always meet; its kind
    // is already classified, and only what a kept group stores is copied.
    void add(const media::NalNote& note, std::int64_t key, const NalKindFlags& kind);
    [[nodiscard]] const std::map<std::int64_t, NalGroup>& groups() const { return groups_; }
    // The groups, moved out; none are left.
    [[nodiscard]] std::map<std::int64_t, NalGroup> take_groups() {
        auto taken = std::move(groups_);
        groups_.clear();
        return taken;
    }
    // Whether a group of this key is or may still be kept.
    [[nodiscard]] bool may_keep(std::int64_t key) const;
    // The largest key kept; only while a group is kept.
    [[nodiscard]] std::int64_t last_key() const { return last_key_; }

  private:
    std::map<std::int64_t, NalGroup> groups_;
    // The largest key in groups_, kept beside the tree: every packet asks.
    std::int64_t last_key_ = 0;
};

}  // namespace ondrel::capture
