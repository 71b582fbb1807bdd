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

NalKindFlags classify_nal_kind(std::string_view kind) {
    // Kinds are short: lower-cased once into a buffer, then searched plainly.
    char buffer[64];
    std::string lowered;
    std::string_view lower;
    if (kind.size() <= sizeof buffer) {
        for (std::size_t i = 0; i < kind.size(); ++i) buffer[i] = text::to_ascii_lower(kind[i]);
        lower = std::string_view(buffer, kind.size());
    } else {
        lowered = text::to_ascii_lower(kind);
        lower = lowered;
    }
    const auto has = [lower](std::string_view word) {
        return lower.find(word) != std::string_view::npos;
    };
    NalKindFlags flags;
    const bool non_idr = has("non-idr");
    flags.keyframe = !non_idr && !has("non_idr") && (has("idr") || has("cra"));
    flags.vps = has("vps");
    flags.sps = has("sps");
    flags.pps = has("pps");
    flags.non_idr_or_trail = non_idr || has("trail");
    return flags;
}

void NalGroups::add(media::NalEvent event, std::int64_t key) {
    const NalKindFlags kind = classify_nal_kind(event.kind);
    add(std::move(event), key, kind);
}

void NalGroups::add(media::NalEvent event, std::int64_t key, const NalKindFlags& kind) {
    if (!event.rtp_timestamp || !may_keep(key)) return;
    auto [it, inserted] = groups_.try_emplace(key);
    if (inserted) {
        it->second.rtp_timestamp = *event.rtp_timestamp;
        if (groups_.size() > kMaxGroups) groups_.erase(std::prev(groups_.end()));
    }
    NalGroup& group = it->second;
    if (group.event_count == kMaxEventsPerGroup) return;
    ++group.event_count;
    group.keyframe = group.keyframe || kind.keyframe;
    group.parameter_set = group.parameter_set || kind.vps || kind.sps || kind.pps;
    group.non_idr_or_trail = group.non_idr_or_trail || kind.non_idr_or_trail;
    if (group.shown_kinds.size() < NalGroup::kShownKinds)
        group.shown_kinds.push_back(std::move(event.kind));
    if (event.packet_id) group.packet_ids.push_back(std::move(*event.packet_id));
    if (event.detail) group.details.push_back(std::move(*event.detail));
}

}  // namespace ondrel::capture
