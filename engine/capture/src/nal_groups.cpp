#include "ondrel/capture/nal_groups.hpp"

#include <iterator>
#include <utility>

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

void NalGroups::add(media::NalEvent event) {
    if (!event.rtp_timestamp) return;
    const std::int64_t key = unwrap_rtp_timestamp(clock_, *event.rtp_timestamp);
    if (!may_keep(key)) return;
    auto [it, inserted] = groups_.try_emplace(key);
    if (inserted) {
        it->second.rtp_timestamp = *event.rtp_timestamp;
        if (groups_.size() > kMaxGroups) groups_.erase(std::prev(groups_.end()));
    }
    if (it->second.events.size() < kMaxEventsPerGroup)
        it->second.events.push_back(std::move(event));
}

}  // namespace ondrel::capture
