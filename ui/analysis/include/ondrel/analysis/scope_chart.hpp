#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/packets.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::analysis {

// The scope's axes. Values that are not numbers are left out of the maxima;
// the axes never go below 500 kbps and 15 ms, and end on a round value.
struct ScopeScales {
    double bitrate_peak = 0.0;    // the largest bit rate measured, the caption's figure
    double jitter_peak = 0.0;     // the largest jitter of the points
    double bitrate_max = 500.0;   // Bmax: the peak, at least 500
    double bitrate_top = 1000.0;  // the round value at or above 1.15 · Bmax
    double jitter_max = 15.0;     // Jmax: the peak, at least 15
    double jitter_top = 20.0;     // the round value at or above 1.25 · Jmax
    double t0 = 0.0;              // first offset
    double t1 = 1.0;              // at least t0 + 1
};

// `points` must not be empty.
[[nodiscard]] ScopeScales scope_scales(std::span<const model::TelemetryPoint> points);

struct ScopeLayout {
    gui::Rect block;
    gui::Rect plot;
    ScopeScales scales;
};

[[nodiscard]] ScopeLayout scope_layout(gui::Rect block,
                                       std::span<const model::TelemetryPoint> points);
// Screen positions of a point; a value that is not a number lands on the
// axis' lower end, never off the plot.
[[nodiscard]] float scope_x(const ScopeLayout& l, const model::TelemetryPoint& p);
[[nodiscard]] float scope_bitrate_y(const ScopeLayout& l, const model::TelemetryPoint& p);
[[nodiscard]] float scope_jitter_y(const ScopeLayout& l, const model::TelemetryPoint& p);
// The list position the pointer reads out: by position along the plot, not
// by time. None outside the plot (its edges count as inside).
[[nodiscard]] std::optional<std::size_t> scope_hover_index(const ScopeLayout& l, std::size_t n,
                                                           gui::Vec2 pointer);
// The hover read-out's box for a point at `x`: 8 narrower than the plot, at
// most 310 wide, centred on the point unless that would take it past the
// plot's sides (and so out of the block or over its axis labels).
[[nodiscard]] gui::Rect scope_readout_box(const ScopeLayout& l, float x);
// "{:.2}s · {} kbps · {:.1} ms jitter · {} lost".
[[nodiscard]] std::string scope_readout(const model::TelemetryPoint& p);

// The chart block across the available width (at least 260); hover only.
// The jitter caption tells `peak_jitter_ms`, the session's peak, which the
// points miss where the telemetry does not reach (past its first minute, a
// session that kept no peak of its own); the jitter axis is scaled to the
// points.
void paint_scope_chart(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       std::span<const model::TelemetryPoint> points, double peak_jitter_ms,
                       float height);
// The scope card's body: its header with the bitrate badge, then the chart.
void show_scope_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                     const model::StreamSession& session);

}  // namespace ondrel::analysis
