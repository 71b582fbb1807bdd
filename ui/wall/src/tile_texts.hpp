#pragma once

// What a camera tile says and in which tone, from the camera's status.

#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/live/watch_status.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::wall {

struct StatusLook {
    std::string_view badge_key;  // catalog key of the status badge
    ecomp::Tone tone = ecomp::Tone::Neutral;
    std::string_view placeholder_key;  // catalog key of the title shown without a picture
    bool operator==(const StatusLook&) const = default;
};
[[nodiscard]] StatusLook status_look(live::WatchStatus status);

// "640×360 · 10.0 fps" while the camera is live, else its transport label.
// `status` is null for a camera that is not watched.
[[nodiscard]] std::string tile_corner_label(const live::CameraWatchStatus* status,
                                            model::Transport transport);

// "REC 12s".
[[nodiscard]] std::string recording_badge_text(std::uint64_t seconds);

// The line under the placeholder title: the status text when there is one,
// else the URL the camera was saved with (which holds no credentials).
[[nodiscard]] std::string_view tile_detail(const live::CameraWatchStatus* status,
                                           std::string_view sanitized_url);

}  // namespace ondrel::wall
