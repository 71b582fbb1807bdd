#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wire {

// Where the Wire & RTP workspace puts its top band, in points, from the space
// inside the workspace's margins.
struct WireMetrics {
    float content_width = 640.0F;
    float band_height = 210.0F;
    float column_gap = 12.0F;
    float sdp_width = 240.0F;
    float rtsp_width = 388.0F;
    bool operator==(const WireMetrics&) const = default;
};

[[nodiscard]] WireMetrics wire_metrics(gui::Vec2 available);

// The Wire & RTP tab: the no-session card while nothing is loaded, else the
// SDP tracks and the RTSP transcript side by side above the packet stream.
void show_wire_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions);

// The three cards inside the workspace's margins.
void layout_wire_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           application::ViewState& draft,
                           std::vector<application::Action>& actions);

}  // namespace ondrel::wire
