/*
 * Draws a handshake as a ladder: two lifelines, client on the left and camera on the right, with
 * one arrow row per step. show_ladder_card adds a heading with the step count,
 * show_handshake_ladder sets up the scroll area, and paint_ladder_rows paints inside it.
 * ladder_size must come first, because its content height is needed both by the scroll area and to
 * allocate the block from which ladder_geometry places the lifelines. A click travels back as the
 * step's message id, and the caller holds the selection.
 */
#include "ondrel/analysis/ladder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "ondrel/analysis/header_badges.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/utf8.hpp"
#include "placed_text.hpp"
#include "texts.hpp"

namespace ondrel::analysis {
namespace {

constexpr float kMinWidth = 260.0F;
constexpr float kClientInset = 62.0F;
constexpr float kCameraInset = 74.0F;
constexpr double kCharWidth = 6.3;  // a proportional 11-point character, roughly
// The time texts keep this far from the block's edge and from a lifeline.
constexpr float kSideEdgeGap = 4.0F;
constexpr float kSideLifelineGap = 6.0F;
constexpr float kCardLadderHeight = 312.0F;
constexpr ecomp::IconId kLadderIcon = 170;

const gui::FontId kHeadingFont{10.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kSideFont{10.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kLabelFont{11.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kEmptyFont{12.0F, gui::FontFamily::Proportional, {}};

// Ok leaves the switch and gets emerald, as would a value outside the listed cases.
gui::Color32 arrow_colour(model::Severity severity, const AnalysisPalette& palette,
                          const ecomp::ThemeTokens& tokens) {
    switch (severity) {
        case model::Severity::Error:
            return palette.red;
        case model::Severity::Warning:
            return palette.amber;
        case model::Severity::Info:
            return tokens.accent_strong;
        case model::Severity::Ok:
            break;
    }
    return palette.emerald;
}

void paint_arrow(gui::Painter& painter, float from, float to, float m, gui::Color32 colour) {
    painter.line_segment({from, m}, {to, m}, gui::Stroke{1.5F, colour});
    // The head's base lies 6 points back from the tip, on the side the arrow comes from, so one
    // function serves both directions.
    const float back = to > from ? to - 6.0F : to + 6.0F;
    const std::array<gui::Vec2, 3> head{{{to, m}, {back, m - 3.5F}, {back, m + 3.5F}}};
    painter.path(head, true, colour, {});
}

}  // namespace

// Returns the viewport height and the content height. The content is at least the viewport less 4
// points, so a short ladder still fills its area, and it grows by kLadderRowHeight per step once
// the rows need more.
LadderSize ladder_size(std::size_t steps, float height) {
    const float v = clamp_number(height, kLadderMinViewport, std::numeric_limits<float>::max());
    const float rows =
        static_cast<float>(steps) * kLadderRowHeight + kLadderHeaderHeight + kLadderBottomMargin;
    return {v, std::max(v - 4.0F, rows)};
}

LadderGeometry ladder_geometry(gui::Rect block) {
    LadderGeometry g;
    g.block = block;
    g.client_x = block.min.x + kClientInset;
    g.camera_x = block.max.x - kCameraInset;
    // A block of the minimum width, 260, has lifelines at 62 and 186: a span of 124, and 124 / 6.3
    // gives a budget of 19 characters. A 400-point block gives 264 / 6.3, so 41.
    const double span = std::max(static_cast<double>(g.camera_x - g.client_x), 120.0);
    g.label_budget =
        static_cast<std::size_t>(std::clamp(std::floor(span / kCharWidth), 18.0, 52.0));
    return g;
}

// Rows follow each other without gaps below the header, so a point on the ladder is not lost
// between two steps.
gui::Rect ladder_row_rect(const LadderGeometry& g, std::size_t i) {
    const float top =
        g.block.min.y + kLadderHeaderHeight + static_cast<float>(i) * kLadderRowHeight;
    return {{g.block.min.x + 4.0F, top}, {g.block.max.x - 4.0F, top + kLadderRowHeight}};
}

// A prefix test, case-sensitive. Any other direction text, including an empty one, is drawn as an
// arrow from the camera to the client.
bool is_request_direction(std::string_view direction) {
    return direction.starts_with("client");
}

// Cuts the label to at most budget characters, counting the ellipsis as one. With a budget of 5,
// "abcdef" notes byte 4 as the cut before its fifth character, finds a sixth and becomes "abcd…",
// while "abcde" is returned whole. Working in byte offsets of decoded characters keeps a
// multi-byte character from being split.
std::string ladder_label(const model::HandshakeStep& step, std::size_t budget) {
    std::string label = fmt::format("{} · {}", step.stage_label, step.summary);
    // Byte offset after each of the first `budget` characters.
    std::size_t chars = 0;
    std::size_t at = 0;
    std::size_t keep = 0;  // bytes of the first budget − 1 characters
    while (at < label.size()) {
        if (chars + 1 == budget) keep = at;
        // Advances by at least one byte, so the loop ends even if the decoder reports a length of
        // zero.
        at += std::max<std::size_t>(text::decode_char(label, at).length, 1);
        if (++chars > budget) {
            if (budget == 0) return "…";
            label.resize(keep);
            label.append("…");
            return label;
        }
    }
    return label;
}

std::string ladder_offset_text(const model::HandshakeStep& step) {
    return fmt::format("+{}ms", text::readable_ms(step.offset_ms));
}

// A measured round trip wins over a status code when a step has both; the dash stands for having
// neither.
std::string ladder_right_text(const model::HandshakeStep& step) {
    if (step.rtt_ms) return fmt::format("{} ms", text::readable_ms(*step.rtt_ms));
    if (step.status_code) return std::to_string(*step.status_code);
    return "—";
}

// Paints the whole content block, not just the visible part, and writes to clicked only when a row
// with a message was clicked; otherwise the caller's value is left as it was.
void paint_ladder_rows(gui::Ui& ui, const ecomp::CatalogRef& texts, const LadderSize& size,
                       std::span<const model::HandshakeStep> steps,
                       const std::optional<std::string>& selected,
                       std::optional<std::string>& clicked) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const AnalysisPalette palette = analysis_palette(tokens.dark);
    const gui::Response block_response = ui.allocate_exact_size(
        {std::max(ui.available_width(), kMinWidth), size.content}, gui::Sense::hover());
    const LadderGeometry g = ladder_geometry(block_response.rect);
    const gui::Rect& block = g.block;
    gui::Painter painter = ui.painter();
    painter.rect(block, gui::CornerRadius::same(8), palette.chart_background,
                 gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);

    painter.text({g.client_x, block.min.y + 14.0F}, gui::Align2::center_center(),
                 texts.lookup(keys::kLadderClient), kHeadingFont, tokens.accent_strong);
    painter.text({g.camera_x, block.min.y + 14.0F}, gui::Align2::center_center(),
                 texts.lookup(keys::kLadderCamera), kHeadingFont, tokens.text_muted);
    const gui::Stroke lifeline{1.0F, palette.grid_line};
    for (const float x : {g.client_x, g.camera_x}) {
        painter.vline(x, block.min.y + kLadderHeaderHeight, block.max.y - 8.0F, lifeline);
    }

    // Each row's id adds its position to this one, so a row is identified by its place in the list
    // and not by its message.
    const gui::Id row_id = ui.make_id("ladder-row");
    const gui::Color32 hover_fill = ecomp::linear_fade(tokens.hover, 0.5F);
    const gui::Color32 side_text = with_alpha(tokens.text, 190);
    const float label_x = (g.client_x + g.camera_x) / 2.0F;
    // The lanes outside the lifelines, where no arrow, head or lifeline runs.
    const gui::Rect offset_lane{{block.min.x + kSideEdgeGap, block.min.y},
                                {g.client_x - kSideLifelineGap, block.max.y}};
    const gui::Rect right_lane{{g.camera_x + kSideLifelineGap, block.min.y},
                               {block.max.x - kSideEdgeGap, block.max.y}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const model::HandshakeStep& step = steps[i];
        const gui::Rect row = ladder_row_rect(g, i);
        // A step without a message has nothing to open: hover only, no focus.
        const gui::Response r = ui.interact(
            row, row_id.with(i), step.message_id ? gui::Sense::clickable() : gui::Sense::hover());
        // A step without a message id can't be selected, so it doesn't match even when nothing is
        // selected.
        const bool is_selected = step.message_id && selected && *step.message_id == *selected;
        // The row's fill is painted before its arrow and texts, which would otherwise be covered.
        // Selection takes precedence over hover, so a selected row looks the same under the
        // pointer.
        if (is_selected) {
            painter.rect_filled(row, gui::CornerRadius::same(5), tokens.accent_subtle);
        } else if (r.hovered) {
            painter.rect_filled(row, gui::CornerRadius::same(5), hover_fill);
        }
        if (r.clicked && step.message_id) clicked = *step.message_id;

        // The arrow runs a little below the row's middle, leaving the space above it for the
        // label, which is centred 9 points from the row's top.
        const float m = row.min.y + 0.56F * kLadderRowHeight;
        const gui::Color32 colour = arrow_colour(step.severity, palette, tokens);
        const bool error = step.severity == model::Severity::Error;
        (void)paint_text_within(painter, {block.min.x + 10.0F, m}, gui::Align2::left_center(),
                                ladder_offset_text(step), kSideFont, tokens.text_muted,
                                offset_lane);
        if (is_request_direction(step.direction)) {
            // Both ends stop 4 points short of the lifelines, which keeps the arrow head from
            // touching them.
            paint_arrow(painter, g.client_x + 4.0F, g.camera_x - 4.0F, m, colour);
        } else {
            paint_arrow(painter, g.camera_x - 4.0F, g.client_x + 4.0F, m, colour);
        }
        const std::string label = ladder_label(step, g.label_budget);
        painter.text({label_x, row.min.y + 9.0F}, gui::Align2::center_center(), label, kLabelFont,
                     error ? palette.red : tokens.text);
        (void)paint_text_within(painter, {block.max.x - 10.0F, m}, gui::Align2::right_center(),
                                ladder_right_text(step), kSideFont, error ? palette.red : side_text,
                                right_lane);
        // Records the label as painted, already cut to the budget. A step without a message is
        // recorded as disabled, to match its hover-only row.
        ui.record(gui::widget_info(r.id, gui::Role::ListItem, label,
                                   ui.is_enabled() && step.message_id.has_value(), row),
                  is_selected);
    }
}

// Returns the message id of the step clicked in this pass, or nothing. With no steps it shows only
// a line of text and sets up no scroll area.
std::optional<std::string> show_handshake_ladder(gui::Ui& ui, const ecomp::CatalogRef& texts,
                                                 std::span<const model::HandshakeStep> steps,
                                                 const std::optional<std::string>& selected,
                                                 float height) {
    if (steps.empty()) {
        const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
        (void)ui.label_styled(texts.lookup(keys::kLadderEmpty), kEmptyFont, tokens.text_muted,
                              gui::TextWrap::Wrap);
        return std::nullopt;
    }
    const LadderSize size = ladder_size(steps.size(), height);
    // Only the scroll area takes the analysis bars; what follows keeps the
    // caller's style.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text("rtsp-ladder-scroll");
    options.max_height = size.viewport;
    // The same value as the maximum, which pins the viewport's height however few steps there are.
    options.min_height = size.viewport;
    options.content_height = size.content;
    options.shrink_to_content = false;
    std::optional<std::string> clicked;
    (void)gui::show_scroll_area(ui, options, [&](gui::Ui& inner, gui::Rect) {
        // Runs while show_scroll_area is on the stack, because the lambda captures this function's
        // locals by reference and fills in clicked before it is returned.
        paint_ladder_rows(inner, texts, size, steps, selected, clicked);
    });
    // The saved pointer still holds the caller's style, since use_analysis_scroll_style installs a
    // changed copy and leaves the old one untouched.
    ui.set_style(saved);
    return clicked;
}

// The count in the badge covers all the session's steps, including those that have no message to
// open.
std::optional<std::string> show_ladder_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                                            const model::StreamSession& session,
                                            const std::optional<std::string>& selected) {
    const std::string count = std::to_string(session.handshake.size());
    const std::array<ecomp::TemplateArg, 1> args{{{"count", count}}};
    const std::string badge = texts.format(keys::kLadderSteps, args);
    ecomp::SectionOptions header;
    header.title = texts.lookup(keys::kLadderTitle);
    header.icon = kLadderIcon;
    (void)ecomp::show_section(ui, header,
                              [&](gui::Ui& end) { (void)show_steps_badge(end, badge); });
    ui.add_space(5.0F);
    return show_handshake_ladder(ui, texts, session.handshake, selected, kCardLadderHeight);
}

}  // namespace ondrel::analysis
