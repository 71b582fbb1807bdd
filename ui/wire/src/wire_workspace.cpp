/*
 * Lays out the whole wire view: a band with the SDP card and the RTSP card side by side, and the
 * packet card below it. Without a session source it shows the empty state instead and none of the
 * cards. wire_metrics derives the band's sizes from the free space, and the packet card comes last
 * because it is drawn under the band. The snapshot is only read; changes go into the draft and
 * requests into the action list.
 */
#include "ondrel/wire/wire_workspace.hpp"

#include <algorithm>

#include "layout_helpers.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/wire/packet_stream.hpp"
#include "ondrel/wire/rtsp_wire_card.hpp"
#include "ondrel/wire/sdp_tracks.hpp"

namespace ondrel::wire {

namespace {

constexpr gui::Margin kWorkspaceMargin{16.0F, 16.0F, 10.0F, 10.0F};
constexpr float kItemSpacing = 10.0F;

}  // namespace

// Works from at least 640 by 480, so a smaller window gets a layout larger than itself rather than
// squeezed cards.
WireMetrics wire_metrics(gui::Vec2 available) {
    WireMetrics m;
    m.content_width = std::max(available.x, 640.0F);
    // The band takes 37% of the height within 210 to 256: 600 gives 222, 480 gives 177.6 and is
    // raised to 210, 800 gives 296 and is cut to 256. Rounding keeps it a whole number.
    const double band = analysis::clamp_number(
        static_cast<double>(std::max(available.y, 480.0F)) * 0.37, 210.0, 256.0);
    m.band_height = static_cast<float>(analysis::round_half_away(band));
    // The SDP card gets 34% of the width without the gap. At the minimum width of 640 that is
    // under 218, so the lower limit of 240 applies.
    m.sdp_width = std::max(0.34F * (m.content_width - m.column_gap), 240.0F);
    // The RTSP card takes the rest, which is why the SDP width must be set first.
    m.rtsp_width = std::max(m.content_width - m.column_gap - m.sdp_width, 340.0F);
    return m;
}

void show_wire_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions) {
    if (snapshot.session.source.is<model::ProbeSource::Empty>()) {
        empty_state::show_no_session_empty_state(ui, snapshot, draft, actions);
        return;
    }
    // A box without fill or outline: only its margins.
    const gui::Rect area{ui.cursor(), ui.max_rect().max};
    gui::UiBuilder builder;
    builder.id_salt = gui::Id::from_text("rtsp-wire-workspace");
    // The right and bottom edges never pass the left and top ones. An area 20 wide would put its
    // right edge at 4 and its left at 16; the maximum makes both 16, a width of zero instead of a
    // negative one.
    builder.max_rect = gui::Rect{
        {area.min.x + kWorkspaceMargin.left, area.min.y + kWorkspaceMargin.top},
        {std::max(area.max.x - kWorkspaceMargin.right, area.min.x + kWorkspaceMargin.left),
         std::max(area.max.y - kWorkspaceMargin.bottom, area.min.y + kWorkspaceMargin.top)}};
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui inner = ui.new_child(std::move(builder));
    layout_wire_workspace(inner, snapshot, draft, actions);
    (void)ui.allocate_space(area.size());
}

void layout_wire_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           application::ViewState& draft,
                           std::vector<application::Action>& actions) {
    ui.set_item_spacing({ui.item_spacing().x, kItemSpacing});
    const WireMetrics m = wire_metrics(ui.available_size());
    gui::UiBuilder band;
    // Uses the computed width, not the free one, so the band keeps its minimum width in a narrow
    // window.
    band.max_rect = gui::Rect::from_min_size(ui.cursor(), {m.content_width, m.band_height});
    band.layout = gui::Layout::left_to_right(gui::Align::Min);
    (void)ui.child(std::move(band), [&](gui::Ui& row) {
        row.set_item_spacing({m.column_gap, row.item_spacing().y});
        // Each card sits in a cell of fixed size, so its content does not shift the neighbouring
        // card.
        show_fixed_cell(row, {m.sdp_width, m.band_height},
                        [&](gui::Ui& cell) { show_sdp_tracks(cell, snapshot, m.band_height); });
        show_fixed_cell(row, {m.rtsp_width, m.band_height}, [&](gui::Ui& cell) {
            show_rtsp_wire_card(cell, snapshot, draft, actions, m.band_height);
        });
    });
    show_packet_stream_card(ui, snapshot, draft);
}

}  // namespace ondrel::wire
