#pragma once

#include <string>
#include <string_view>

#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::analysis {

// "{} kbps" of the session's total bitrate, the number in its plain form.
[[nodiscard]] std::string bitrate_badge_text(const model::StreamSession& session);
// The scope card's trailing header badge, in the Accent tone.
gui::Response show_bitrate_badge(gui::Ui& ui, const model::StreamSession& session);
// The ladder card's trailing header badge with the text it supplies, Neutral.
gui::Response show_steps_badge(gui::Ui& ui, std::string_view text);

}  // namespace ondrel::analysis
