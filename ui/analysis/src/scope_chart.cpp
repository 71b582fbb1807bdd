/*
 * Paints a stream's bitrate and jitter over time in one plot, with marks where packets were lost
 * and a read-out for the point under the pointer. paint_scope_chart takes a block from the Ui, has
 * scope_layout place the plot in it and fit the scales, and turns points into pixels with the
 * scope_x and y functions. Painting order is stacking order: grid, captions, filled area, lines,
 * loss marks, read-out last. Fewer than two points show a message instead, which also keeps empty
 * input away from scope_scales. show_scope_card puts a header with a bitrate badge above it.
 */
#include "ondrel/analysis/scope_chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "ondrel/analysis/header_badges.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/readable_number.hpp"
#include "placed_text.hpp"
#include "texts.hpp"

namespace ondrel::analysis {
namespace {

// A narrower region still gets a block this wide, which leaves the plot 260 - 2 * 48 = 164 points.
constexpr float kMinWidth = 260.0F;
constexpr float kPlotSide = 48.0F;
// Room above the plot for the captions and below it for the time labels: a card's chart of 134
// points keeps 134 - 24 - 22 = 88 for the plot.
constexpr float kPlotTop = 24.0F;
constexpr float kPlotBottom = 22.0F;
constexpr float kReadoutMaxWidth = 310.0F;
// The read-out's box keeps this far inside the plot's sides.
constexpr float kReadoutInset = 4.0F;
// The read-out's text keeps this far from its box's sides.
constexpr float kReadoutPadding = 6.0F;
constexpr float kCardChartHeight = 134.0F;
constexpr ecomp::IconId kScopeIcon = 177;
// The scales are built from at least these two values, so a quiet stream is not blown up to the
// full height and a silent one does not lead to a division by zero.
constexpr double kBitrateFloor = 500.0;
constexpr double kJitterFloor = 15.0;
// Texts keep this far inside the block's edges.
constexpr float kTextInset = 3.0F;

const gui::FontId kCaptionFont{10.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kAxisFont{9.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kEmptyFont{12.0F, gui::FontFamily::Proportional, {}};

// The larger of the two, a value that is not a number left out.
double fold_max(double acc, double v) {
    // A comparison with NaN is false, so such a value leaves acc as it was.
    return v > acc ? v : acc;
}

// Clamping t keeps a point outside the scales on the plot's edge instead of letting it run over
// the labels.
float lerp_plot(float from, float to, double t) {
    return from + static_cast<float>(clamp_number(t, 0.0, 1.0)) * (to - from);
}

}  // namespace

// Needs at least one point, since front() and back() are undefined on an empty span. The points
// are taken to be in time order: just the first and last offsets set the time range.
ScopeScales scope_scales(std::span<const model::TelemetryPoint> points) {
    ScopeScales s;
    for (const auto& p : points) {
        s.bitrate_peak = fold_max(s.bitrate_peak, p.bitrate_kbps);
        s.jitter_peak = fold_max(s.jitter_peak, p.jitter_ms);
    }
    s.bitrate_max = std::max(s.bitrate_peak, kBitrateFloor);
    s.jitter_max = std::max(s.jitter_peak, kJitterFloor);
    // Headroom above the highest value: a peak of 200 kbps is raised to 500 and round_axis_top
    // gets 575; a jitter peak of 40 ms passes 50.
    s.bitrate_top = round_axis_top(1.15 * s.bitrate_max);
    s.jitter_top = round_axis_top(1.25 * s.jitter_max);
    s.t0 = points.front().offset_ms;
    const double last = points.back().offset_ms;
    // The range spans at least 1 ms, which gives scope_x a divisor other than zero when both
    // offsets are equal or the last one is NaN.
    s.t1 = std::isnan(last) ? s.t0 + 1.0 : std::max(s.t0 + 1.0, last);
    return s;
}

ScopeLayout scope_layout(gui::Rect block, std::span<const model::TelemetryPoint> points) {
    return {block,
            gui::Rect{{block.min.x + kPlotSide, block.min.y + kPlotTop},
                      {block.max.x - kPlotSide, block.max.y - kPlotBottom}},
            scope_scales(points)};
}

float scope_x(const ScopeLayout& l, const model::TelemetryPoint& p) {
    const ScopeScales& s = l.scales;
    return lerp_plot(l.plot.min.x, l.plot.max.x, (p.offset_ms - s.t0) / (s.t1 - s.t0));
}

// Screen y grows downwards, so zero maps to the plot's bottom edge (max.y) and the axis top to
// min.y; half the top lands midway.
float scope_bitrate_y(const ScopeLayout& l, const model::TelemetryPoint& p) {
    return lerp_plot(l.plot.max.y, l.plot.min.y, p.bitrate_kbps / l.scales.bitrate_top);
}

float scope_jitter_y(const ScopeLayout& l, const model::TelemetryPoint& p) {
    return lerp_plot(l.plot.max.y, l.plot.min.y, p.jitter_ms / l.scales.jitter_top);
}

// Splits the plot's width into n - 1 equal steps and picks the nearest by list position, without
// looking at the offsets. With 5 points and the pointer 40 % across, 0.4 * 4 = 1.6 rounds to index
// 2.
std::optional<std::size_t> scope_hover_index(const ScopeLayout& l, std::size_t n,
                                             gui::Vec2 pointer) {
    // Zero points must leave here, because n - 1 below would wrap around.
    if (n == 0 || !l.plot.contains(pointer)) return std::nullopt;
    const float f =
        clamp_number((pointer.x - l.plot.min.x) / std::max(l.plot.width(), 1.0F), 0.0F, 1.0F);
    const double i = round_half_away(static_cast<double>(f) * static_cast<double>(n - 1));
    return std::min(static_cast<std::size_t>(i), n - 1);
}

gui::Rect scope_readout_box(const ScopeLayout& l, float x) {
    const float width = std::min(l.plot.width() - 2.0F * kReadoutInset, kReadoutMaxWidth);
    // Centred on its point, moved in only as far as keeps it over the plot:
    // inside the block, and off the axis labels beside the plot's top.
    const float from = l.plot.min.x + kReadoutInset;
    const float to = l.plot.max.x - kReadoutInset - width;
    // max is applied last, so the left limit wins. For a plot from 48 to 452 the box is 310 wide
    // and its left edge may run from 52 to 138: x = 400 asks for 245 and gets 138. On a plot less
    // than 318 wide both limits meet and the box stays put.
    const float left = std::max(std::min(x - width / 2.0F, to), from);
    return {{left, l.plot.min.y + 1.5F}, {left + width, l.plot.min.y + 20.5F}};
}

std::string scope_readout(const model::TelemetryPoint& p) {
    return fmt::format(
        "{}s · {} kbps · {} ms jitter · {} lost", text::format_fixed(p.offset_ms / 1000.0, 2),
        text::readable_kbps(p.bitrate_kbps), text::format_fixed(p.jitter_ms, 1), p.lost_packets);
}

// peak_jitter_ms goes into the caption alone; the jitter scale comes from the points.
void paint_scope_chart(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       std::span<const model::TelemetryPoint> points, double peak_jitter_ms,
                       float height) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const AnalysisPalette palette = analysis_palette(tokens.dark);
    const float width = std::max(ui.available_width(), kMinWidth);
    const gui::Response response = ui.allocate_exact_size(
        {width, clamp_number(height, 0.0F, std::numeric_limits<float>::max())},
        gui::Sense::hover());
    const gui::Rect block = response.rect;
    gui::Painter painter = ui.painter();
    painter.rect(block, gui::CornerRadius::same(8), palette.chart_background,
                 gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);
    // A line needs two points. The message also becomes the recorded label, so the widget info
    // says what is shown.
    if (points.size() < 2) {
        const std::string_view empty = texts.lookup(keys::kScopeEmpty);
        (void)paint_text_within(painter, block.center(), gui::Align2::center_center(), empty,
                                kEmptyFont, tokens.text_muted, block.shrink(kTextInset));
        ui.record(gui::widget_info(response.id, gui::Role::Image, empty, ui.is_enabled(), block));
        return;
    }

    const ScopeLayout l = scope_layout(block, points);
    const gui::Rect& plot = l.plot;
    const ScopeScales& s = l.scales;
    const gui::Stroke grid{1.0F, palette.grid_line};
    for (int k = 0; k < 4; ++k) {
        const float y = plot.max.y + static_cast<float>(k) / 3.0F * (plot.min.y - plot.max.y);
        painter.hline(plot.min.x, plot.max.x, y, grid);
    }

    // Each caption keeps to its half of the block, the axis labels to the block.
    const float caption_y = block.min.y + 12.0F;
    const float middle = block.center().x;
    const gui::Rect inside = block.shrink(kTextInset);
    const gui::Rect left_half{inside.min, {middle - kTextInset, inside.max.y}};
    const gui::Rect right_half{{middle + kTextInset, inside.min.y}, inside.max};
    (void)paint_text_within(
        painter, {plot.min.x, caption_y}, gui::Align2::left_center(),
        fmt::format("BITRATE (max {} kbps)", text::readable_kbps(s.bitrate_peak)), kCaptionFont,
        palette.sky, left_half);
    (void)paint_text_within(
        painter, {plot.max.x, caption_y}, gui::Align2::right_center(),
        fmt::format("JITTER (peak {} ms)", text::format_fixed(peak_jitter_ms, 1)), kCaptionFont,
        palette.yellow, right_half);

    const gui::Align2 right_center = gui::Align2::right_center();
    const gui::Align2 left_center = gui::Align2::left_center();
    (void)paint_text_within(painter, {plot.min.x - 6.0F, plot.min.y}, right_center,
                            fmt::format("{}k", text::plain_number(s.bitrate_top)), kAxisFont,
                            tokens.text_muted, inside);
    painter.text({plot.min.x - 6.0F, plot.max.y}, right_center, "0", kAxisFont, tokens.text_muted);
    (void)paint_text_within(painter, {plot.max.x + 6.0F, plot.min.y}, left_center,
                            fmt::format("{}ms", text::plain_number(s.jitter_top)), kAxisFont,
                            tokens.text_muted, inside);
    painter.text({plot.max.x + 6.0F, plot.max.y}, left_center, "0ms", kAxisFont, tokens.text_muted);

    // Both lists keep one entry per point, in the same order, so the loss marks and the hover line
    // below can take x from bitrate by the point's index.
    std::vector<gui::Vec2> bitrate;
    std::vector<gui::Vec2> jitter;
    bitrate.reserve(points.size());
    jitter.reserve(points.size());
    for (const auto& p : points) {
        const float x = scope_x(l, p);
        bitrate.push_back({x, scope_bitrate_y(l, p)});
        jitter.push_back({x, scope_jitter_y(l, p)});
    }
    const gui::Color32 area = with_alpha(palette.sky, tokens.dark ? 34 : 42);
    // One quad per pair of neighbours, dropped to the plot's bottom, so a jagged line does not
    // turn into one large concave shape to fill.
    for (std::size_t i = 0; i + 1 < bitrate.size(); ++i) {
        const gui::Vec2 a = bitrate[i];
        const gui::Vec2 b = bitrate[i + 1];
        const gui::Vec2 quad[4] = {a, b, {b.x, plot.max.y}, {a.x, plot.max.y}};
        painter.path(quad, true, area, {});
    }
    painter.path(bitrate, false, {}, gui::Stroke{2.0F, palette.sky});
    painter.path(jitter, false, {}, gui::Stroke{1.6F, palette.yellow});

    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].lost_packets == 0) continue;
        const float x = bitrate[i].x;
        painter.vline(x, plot.min.y + 4.0F, plot.max.y, gui::Stroke{1.5F, palette.red});
        painter.circle({x, plot.min.y + 5.0F}, 3.5F, palette.red, {});
    }

    const float time_y = block.max.y - 9.0F;
    painter.text({plot.min.x, time_y}, left_center,
                 fmt::format("{}s", text::format_fixed(s.t0 / 1000.0, 1)), kAxisFont,
                 tokens.text_muted);
    painter.text({plot.center().x, time_y}, gui::Align2::center_center(),
                 fmt::format("{}s", text::format_fixed((s.t0 + s.t1) / 2000.0, 1)), kAxisFont,
                 tokens.text_muted);
    painter.text({plot.max.x, time_y}, right_center,
                 fmt::format("{}s", text::format_fixed(s.t1 / 1000.0, 1)), kAxisFont,
                 tokens.text_muted);

    const std::optional<gui::Vec2> pointer = ui.ctx().input().pointer_pos();
    std::optional<std::size_t> hovered;
    // The block is larger than the plot, so a hovered block can still yield no index: over the
    // captions or the axis labels nothing is read out.
    if (response.hovered && pointer) hovered = scope_hover_index(l, points.size(), *pointer);
    if (hovered) {
        const model::TelemetryPoint& p = points[*hovered];
        // The line snaps to the point, not to the pointer, and so crosses the curves at the values
        // that are read out.
        const float x = bitrate[*hovered].x;
        painter.vline(x, plot.min.y, plot.max.y,
                      gui::Stroke{1.0F, ecomp::linear_fade(tokens.text, 0.55F)});
        const gui::Rect box = scope_readout_box(l, x);
        painter.rect(box, gui::CornerRadius::same(4), tokens.surface_raised,
                     gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);
        const gui::Rect room{{box.min.x + kReadoutPadding, box.min.y},
                             {box.max.x - kReadoutPadding, box.max.y}};
        (void)paint_text_within(painter, box.center(), gui::Align2::center_center(),
                                scope_readout(p), kCaptionFont, tokens.text, room);
    }
    ui.record(gui::widget_info(response.id, gui::Role::Image, texts.lookup(keys::kScopeTitle),
                               ui.is_enabled(), block));
}

void show_scope_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                     const model::StreamSession& session) {
    ecomp::SectionOptions header;
    header.title = texts.lookup(keys::kScopeTitle);
    header.icon = kScopeIcon;
    (void)ecomp::show_section(ui, header,
                              [&](gui::Ui& end) { (void)show_bitrate_badge(end, session); });
    ui.add_space(5.0F);
    paint_scope_chart(ui, texts, session.telemetry, model::max_jitter_ms(session),
                      kCardChartHeight);
}

}  // namespace ondrel::analysis
