#include "ondrel/capture/nal_groups.hpp"

#include <iterator>
#include <string_view>
#include <utility>

#include <ondrel/text/ascii.hpp>

#include "ondrel/capture/session_draft.hpp"

namespace ondrel::capture {

std::int64_t unwrap_rtp_timestamp(std::optional<FrameClock>& clock, std::uint32_t rtp_timestamp) {
    if (!clock) {
        clock = FrameClock{rtp_timestamp, 0};
        return 0;
    }
    const auto delta = static_cast<std::int32_t>(rtp_timestamp - clock->last_rtp_timestamp);
    const std::int64_t key = clock->position + delta;
    if (delta > 0) *clock = FrameClock{rtp_timestamp, key};
    return key;
}

bool NalGroups::may_keep(std::int64_t key) const {
    return groups_.size() < kMaxGroups || key <= groups_.rbegin()->first;
}

void NalGroups::add(media::NalEvent event, std::int64_t key) {
    if (!event.rtp_timestamp || !may_keep(key)) return;
    auto [it, inserted] = groups_.try_emplace(key);
    if (inserted) {
        it->second.rtp_timestamp = *event.rtp_timestamp;
        if (groups_.size() > kMaxGroups) groups_.erase(std::prev(groups_.end()));
    }
    NalGroup& group = it->second;
    if (group.event_count == kMaxEventsPerGroup) return;
    ++group.event_count;
    using text::contains_ignore_ascii_case;
    const std::string_view kind = event.kind;
    group.keyframe = group.keyframe || is_keyframe_text(kind);
    group.parameter_set = group.parameter_set || contains_ignore_ascii_case(kind, "vps") ||
                          contains_ignore_ascii_case(kind, "sps") ||
                          contains_ignore_ascii_case(kind, "pps");
    group.non_idr_or_trail = group.non_idr_or_trail ||
                             contains_ignore_ascii_case(kind, "non-idr") ||
                             contains_ignore_ascii_case(kind, "trail");
    if (group.shown_kinds.size() < NalGroup::kShownKinds)
        group.shown_kinds.push_back(std::move(event.kind));
    if (event.packet_id) group.packet_ids.push_back(std::move(*event.packet_id));
    if (event.detail) group.details.push_back(std::move(*event.detail));
}

}  // namespace ondrel::capture
