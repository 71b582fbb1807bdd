#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/job_progress.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::empty_state {

// What the Diagnosis, GOP and Wire workspaces show before a session is
// loaded: one card centred in `ui`, inviting a probe, a capture or the
// example, or the running probe's progress with Stop.
void show_no_session_empty_state(gui::Ui& ui, const application::AppSnapshot& snapshot,
                                 application::ViewState& draft,
                                 std::vector<application::Action>& actions);

struct EmptyStateColors {
    gui::Color32 title;        // the theme's text
    gui::Color32 description;  // its muted text
    gui::Color32 icon;         // its strong accent
};

// The card's idle content, centred in `ui`: icon, title, description and the
// three ways in (Run Probe with a typed URL, else Live Wall; Open PCAP; Load
// Example Trace).
void show_empty_state_body(gui::Ui& ui, const ecomp::CatalogRef& catalog,
                           const EmptyStateColors& colours, bool comfortable,
                           application::ViewState& draft,
                           std::vector<application::Action>& actions);

// How the product's text buttons measure their labels, by density: the font
// size, the row height and what a button adds to its label's width.
struct LabelMetrics {
    float font_size = 13.0F;
    float row_height = 28.0F;
    float extra = 46.0F;
};
[[nodiscard]] LabelMetrics label_metrics(bool comfortable);
// A label's width on one line in the proportional font.
[[nodiscard]] float label_width(gui::Context& ctx, std::string_view text, float font_size);
// A computed minimum width as a button takes it: negative counts as 0, and so
// does a width that is not a finite number.
[[nodiscard]] float usable_min_width(float width);

// The common minimum width W of the idle body's three buttons in a region
// `available` wide, from their labels' widths.
[[nodiscard]] float empty_state_button_width(float available, std::array<float, 3> label_widths,
                                             bool comfortable);
// The card's outer size in an area `area_width` wide (at least 360 is used).
[[nodiscard]] gui::Vec2 empty_state_card_size(float area_width, bool probing);

// What the progress block shows of the probe's last report, or of none.
struct ProbeProgressView {
    float fraction = 0.15F;  // 0.02..0.99 from a report; not a number stays so
    std::string_view caption;
    std::uint64_t packets = 0;
    friend bool operator==(const ProbeProgressView&, const ProbeProgressView&) = default;
};
[[nodiscard]] ProbeProgressView probe_progress_view(const application::JobProgress* progress,
                                                    std::string_view connecting);

}  // namespace ondrel::empty_state
