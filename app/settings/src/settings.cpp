/*
 * Changes a settings record in place: one function forces the scalar values into range, the other
 * keeps the recent list unique by target and bounded.
 */
#include "ondrel/settings/settings.hpp"

#include <algorithm>
#include <utility>

#include "ondrel/text/white_space.hpp"

namespace ondrel::settings {

void sanitize(Settings& settings) {
    settings.probe_duration_secs = std::clamp<std::uint16_t>(settings.probe_duration_secs, 1, 30);
    settings.connect_timeout_ms =
        std::clamp<std::uint32_t>(settings.connect_timeout_ms, 1000, 15000);
    if (text::trim(settings.language_code).empty()) settings.language_code = "en";
}

void add_recent_source(Settings& settings, SourceKind kind, std::string label, std::string target,
                       model::Transport transport) {
    if (text::trim(target).empty()) return;
    auto& recent = settings.recent_sources;
    // Must come before the insert below, which moves target away.
    std::erase_if(recent, [&target](const RecentSource& entry) { return entry.target == target; });
    recent.insert(recent.begin(),
                  RecentSource{kind, std::move(label), std::move(target), transport});
    // With eight other entries the insert makes nine, and the last, the oldest, goes.
    if (recent.size() > kMaxRecentSources) recent.resize(kMaxRecentSources);
}

}  // namespace ondrel::settings
