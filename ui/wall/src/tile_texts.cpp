#include "tile_texts.hpp"

#include <fmt/format.h>

#include "ondrel/i18n/keys.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::wall {

namespace keys = i18n::keys;

StatusLook status_look(live::WatchStatus status) {
    switch (status) {
        case live::WatchStatus::Standby:
            break;
        case live::WatchStatus::Connecting:
            return {keys::wall_badge_connecting, ecomp::Tone::Accent, keys::wall_connecting};
        case live::WatchStatus::Live:
            return {keys::wall_badge_live, ecomp::Tone::Success, keys::wall_awaiting_frame};
        case live::WatchStatus::Reconnecting:
            return {keys::wall_badge_reconnecting, ecomp::Tone::Warning, keys::wall_reconnecting};
        case live::WatchStatus::Error:
            return {keys::wall_badge_error, ecomp::Tone::Danger, keys::wall_stream_error};
    }
    return {keys::wall_badge_standby, ecomp::Tone::Neutral, keys::wall_standby};
}

std::string tile_corner_label(const live::CameraWatchStatus* status, model::Transport transport) {
    if (status != nullptr && status->status == live::WatchStatus::Live) {
        return fmt::format("{}×{} · {} fps", status->width, status->height,
                           text::format_fixed(status->fps, 1));
    }
    return std::string(model::display_text(transport));
}

std::string recording_badge_text(std::uint64_t seconds) {
    return fmt::format("REC {}s", seconds);
}

std::string_view tile_detail(const live::CameraWatchStatus* status,
                             std::string_view sanitized_url) {
    if (status != nullptr && !status->status_text.empty()) return status->status_text;
    return sanitized_url;
}

}  // namespace ondrel::wall
