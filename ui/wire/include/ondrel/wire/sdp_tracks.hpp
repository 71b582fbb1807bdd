#pragma once

#include <optional>
#include <string>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/sdp_track.hpp"

namespace ondrel::wire {

// The texts of one SDP track's box.
struct SdpTrackLines {
    std::string badge;  // the media, upper-cased
    ecomp::Tone tone = ecomp::Tone::Neutral;
    std::string header;                  // "{} · PT {} · {} Hz"
    std::string control;                 // "control: {}"
    std::optional<std::string> profile;  // only with a profile-level-id
    bool operator==(const SdpTrackLines&) const = default;
};

[[nodiscard]] SdpTrackLines sdp_track_lines(const model::SdpTrackSummary& track);
// The track list's scroll height for a band `band_height` high.
[[nodiscard]] float sdp_scroll_max_height(float band_height);

// The left card of the top band: one box per announced media track.
void show_sdp_tracks(gui::Ui& ui, const application::AppSnapshot& snapshot, float band_height);

}  // namespace ondrel::wire
