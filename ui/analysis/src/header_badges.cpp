/*
 * Turns a session's total bitrate, or a step text the caller has ready, into a header badge: the
 * bitrate gets the accent tone and the steps the neutral one, and each show function passes back
 * the badge's response.
 */
#include "ondrel/analysis/header_badges.hpp"

#include <fmt/format.h>

#include "ondrel/ecomp/badge.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::analysis {

std::string bitrate_badge_text(const model::StreamSession& session) {
    return fmt::format("{} kbps", text::readable_kbps(model::total_bitrate_kbps(session)));
}

gui::Response show_bitrate_badge(gui::Ui& ui, const model::StreamSession& session) {
    const std::string text = bitrate_badge_text(session);
    return ecomp::show_badge(ui, {text, ecomp::Tone::Accent});
}

gui::Response show_steps_badge(gui::Ui& ui, std::string_view text) {
    return ecomp::show_badge(ui, {text, ecomp::Tone::Neutral});
}

}  // namespace ondrel::analysis
