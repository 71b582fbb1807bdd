/*
 * Keeps at most one open fragment per SSRC in a hash map and answers repeated questions about the
 * same SSRC from a one-entry cache. Starting and ending a fragment update that cache together with
 * the map, so the two agree. Listing sorts by the order number taken at the start.
 */
#include <ondrel/media/fragment_tracker.hpp>

#include <algorithm>

namespace ondrel::media {

bool FragmentTracker::has(std::uint32_t ssrc) const {
    if (!cached_valid_ || cached_ssrc_ != ssrc) {
        cached_ssrc_ = ssrc;
        const auto found = entries_.find(ssrc);
        cached_has_ = found != entries_.end() && found->second.active;
        cached_valid_ = true;
    }
    return cached_has_;
}

void FragmentTracker::end(std::uint32_t ssrc) {
    if (has(ssrc)) entries_.find(ssrc)->second.active = false;
    // has() has just pointed the cache at this SSRC, so clearing this one flag is enough to match
    // the map.
    cached_has_ = false;
}

void FragmentTracker::start(std::uint32_t ssrc, std::string_view packet_id, std::uint8_t nal_type) {
    cached_ssrc_ = ssrc;
    cached_valid_ = true;
    cached_has_ = true;
    // A new SSRC gets an inactive entry here, which then takes a fresh order number below.
    Entry& entry = entries_[ssrc];
    // A fragment that starts while one is open replaces it in its place; one
    // that starts after the last ended is new and lists last.
    if (!entry.active) entry.order = next_order_++;
    entry.active = true;
    entry.packet_id.assign(packet_id);
    entry.nal_type = nal_type;
}

std::vector<FragmentInProgress> FragmentTracker::in_order() const {
    std::vector<std::pair<std::uint64_t, FragmentInProgress>> ordered;
    ordered.reserve(entries_.size());
    for (const auto& [ssrc, entry] : entries_) {
        if (!entry.active) continue;
        ordered.push_back({entry.order, FragmentInProgress{ssrc, entry.packet_id, entry.nal_type}});
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FragmentInProgress> result;
    result.reserve(ordered.size());
    for (auto& item : ordered) result.push_back(std::move(item.second));
    return result;
}

}  // namespace ondrel::media
