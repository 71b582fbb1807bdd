/*
 * Draws a bottom bar with a status message on the left and secondary text on the right, and times
 * out short-lived notices. show_status_bar_panel sets up the panel and hands its inside to
 * show_status_bar_content, which measures the right text first and gives the message what remains.
 * StatusTimeout::poll is separate from the drawing: it keeps the last notice and its deadline
 * between calls and reports when the time is up.
 */
#include "ondrel/ecomp/status_bar.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/tone_color.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

constexpr std::uint8_t kBottomRadius = 10;
constexpr gui::Margin kInnerMargin{14.0F, 12.0F, 0.0F, 0.0F};
constexpr float kRightSize = 11.0F;
constexpr float kRightGap = 8.0F;
constexpr float kLineSize = 11.5F;
constexpr float kDotX = 3.5F;
constexpr float kDotRadius = 3.2F;
constexpr float kNeutralTextX = 14.0F;
constexpr float kPillTextX = 26.0F;
constexpr float kPillTrail = 8.0F;
constexpr float kPillHeight = 21.0F;
constexpr float kPillMinWidth = 20.0F;
constexpr std::uint8_t kPillRadius = 6;
constexpr float kPillIconX = 13.0F;
constexpr float kPillIconSize = 13.0F;
constexpr float kMinTextWidth = 4.0F;
constexpr float kCutSlack = 0.5F;
constexpr double kNoticeSeconds = 5.0;
constexpr std::string_view kSegmentJoin = " \u00B7 ";

// The icon also selects the form of the message: with ICON_NONE it gets a plain dot, otherwise a
// tinted pill with the icon in it.
struct ToneStyle {
    gui::Color32 text;
    gui::Color32 marker;
    IconId icon = ICON_NONE;  // none: the muted dot
};

ToneStyle tone_style(const ThemeTokens& t, Tone tone) {
    // The text colour mixes the normal text with the marker colour, using separate amounts for
    // dark and light themes.
    const auto tinted = [&t](gui::Color32 marker, float dark, float light, IconId icon) {
        return ToneStyle{mix_color(t.text, marker, t.dark ? dark : light), marker, icon};
    };
    switch (tone) {
        case Tone::Accent:
            return tinted(t.accent_strong, 0.35F, 0.65F, 132);
        case Tone::Success:
            return tinted(t.success, 0.32F, 0.62F, 139);
        case Tone::Warning:
            return tinted(t.warning, 0.38F, 0.68F, 133);
        case Tone::Danger:
            return tinted(t.danger, 0.36F, 0.72F, 134);
        case Tone::Neutral:
        case Tone::None:
            break;
    }
    return {mix_color(t.text, t.text_muted, 0.35F), t.text_muted, ICON_NONE};
}

// An explicit right text replaces the segments altogether. The separator is added only once
// something has been written, so empty segments at the start leave none behind, while later empty
// ones do.
std::string joined(const StatusBarOptions& options) {
    if (options.right_text) return std::string(*options.right_text);
    std::string out;
    for (const std::string_view s : options.segments) {
        if (!out.empty()) out += kSegmentJoin;
        out += s;
    }
    return out;
}

}  // namespace

gui::Response show_status_bar_panel(gui::Ui& ui, const StatusBarOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const ViewportMaximized window = read_viewport_maximized(ui.ctx());
    // Rounded corners are dropped when the window is maximized or fullscreen, even if the option
    // asks for them.
    const bool round = options.rounded_bottom && !window.maximized && !window.fullscreen;
    gui::PanelFrame frame;
    frame.id = options.id;
    frame.height = kStatusBarHeight;
    frame.fill = tokens.surface;
    frame.inner_margin = kInnerMargin;
    frame.corner_radius =
        round ? gui::CornerRadius{0, 0, kBottomRadius, kBottomRadius} : gui::CornerRadius{};
    const gui::Response panel = ui.bottom_panel(
        frame, [&](gui::Ui& inner) { (void)show_status_bar_content(inner, options, tokens); });
    const gui::Rect r = panel.rect;
    // Painted after the panel, so the border lies over its fill along the top edge.
    ui.painter().hline(r.min.x, r.max.x, r.min.y, {1.0F, tokens.border});
    return panel;
}

void show_status_segment(gui::Ui& ui, gui::UiBuilder builder, const StatusSegment& segment) {
    (void)ui.child(std::move(builder), [&](gui::Ui& child) {
        const gui::Galley g =
            child.ctx().layout(segment.text, {kRightSize, gui::FontFamily::Monospace, {}},
                               gui::TextWrap::Elide, segment.max_width);
        const gui::Rect r = child.allocate_space(g.size);
        if (child.is_rect_visible(r)) child.widget_painter().galley(r.min, g, segment.colour);
    });
}

// Allocates the bar and records its text for accessibility even when it isn't visible; only
// measuring and painting are skipped then. The tooltip holds the text plus the detail if there is
// one, or else the text alone when it had to be cut.
gui::Response show_status_bar_content(gui::Ui& ui, const StatusBarOptions& options,
                                      const ThemeTokens& tokens) {
    const gui::Vec2 avail = ui.available_size();
    const gui::Response response = ui.allocate_exact_size(
        {std::max(avail.x, 0.0F), std::min(avail.y, kStatusBarHeight)}, gui::Sense::hover());
    ui.record(gui::widget_info(response.id, gui::Role::Label, options.text, ui.is_enabled(),
                               response.rect));
    const gui::Rect bar = response.rect;
    std::string tooltip;
    if (options.detail) {
        tooltip.append(options.text).append("\n").append(*options.detail);
    }
    if (ui.is_rect_visible(bar)) {
        gui::Painter painter = ui.widget_painter();
        const std::string right = joined(options);
        const float right_w =
            ui.ctx()
                .layout(right, {kRightSize, gui::FontFamily::Monospace, {}}, gui::TextWrap::None,
                        std::numeric_limits<float>::infinity())
                .size.x;
        // The right text gets at most half of the bar and is elided beyond that. In a bar 400
        // wide, a text of 150 keeps its width and, with the gap of 8, the left part ends at 242; a
        // text of 300 is held to 200.
        const float h = std::min(bar.width() / 2.0F, right_w);
        // No right text means no gap, so the message can use the full width.
        const float g = h > 0.0F ? std::min(bar.width() - h, kRightGap) : 0.0F;
        const float left_end = bar.max.x - h - g;
        if (h > 0.0F) {
            const gui::Rect area{{bar.max.x - h, bar.min.y}, bar.max};
            gui::UiBuilder b;
            b.id_salt = options.id.with("performance");
            b.max_rect = area;
            b.clip_rect = area;
            b.layout = gui::Layout::right_to_left(gui::Align::Center);
            show_status_segment(ui, std::move(b), {right, h, tokens.text_muted});
        }

        const ToneStyle style = tone_style(tokens, options.tone);
        const float cy = bar.center().y;
        const gui::FontId line_font{kLineSize, gui::FontFamily::Proportional, {}};
        const float full_w = ui.ctx()
                                 .layout(options.text, line_font, gui::TextWrap::None,
                                         std::numeric_limits<float>::infinity())
                                 .size.x;
        float start = bar.min.x + kNeutralTextX;
        float limit = std::min(bar.max.x, left_end);
        if (style.icon == ICON_NONE) {
            painter.circle({bar.min.x + kDotX, cy}, kDotRadius, tokens.text_muted, {});
        } else {
            start = bar.min.x + kPillTextX;
            // Reserves room for the end of the pill after the text. With the left part ending at
            // 242, the text starts at 26 and may run to 234, which leaves 208.
            limit -= kPillTrail;
        }
        const float available = std::max(limit - start, 0.0F);
        if (style.icon != ICON_NONE) {
            // The pill hugs short text and stops at the end of the left part. With 208 available,
            // a text of 100 gives 8 + 100 + 26 = 134, and a text of 300 gives 8 + 208 + 26 = 242.
            const float pill_w = std::min(kPillTrail + std::min(available, full_w) + kPillTextX,
                                          left_end - bar.min.x);
            // In a very narrow bar the pill and its icon are left out together.
            if (pill_w > kPillMinWidth) {
                painter.rect(gui::Rect::from_min_size({bar.min.x, cy - kPillHeight / 2.0F},
                                                      {pill_w, kPillHeight}),
                             gui::CornerRadius::same(kPillRadius),
                             theme_scale(style.marker, tokens.dark ? 0.14F : 0.11F),
                             {1.0F, theme_scale(style.marker, tokens.dark ? 0.36F : 0.32F)},
                             gui::StrokeKind::Inside);
                (void)paint_icon(style.icon, painter,
                                 gui::Rect::from_center_size({bar.min.x + kPillIconX, cy},
                                                             {kPillIconSize, kPillIconSize}),
                                 style.marker);
            }
        }
        if (available > kMinTextWidth) {
            const gui::Galley line =
                ui.ctx().layout(options.text, line_font, gui::TextWrap::Elide, available);
            painter.galley({start, cy - line.size.y / 2.0F}, line, style.text);
        }
        // The slack of half a unit keeps rounding differences from counting as cut text.
        if (!options.detail && full_w - available > kCutSlack) tooltip = options.text;
    }
    ui.on_hover_text(response, tooltip);
    return response;
}

// Returns true once the same notice has been polled for five seconds, and keeps doing so until it
// changes or is cleared. First polled at time 10, a notice gets the deadline 15; a poll at 12 asks
// for a repaint in 3 seconds and returns false.
bool StatusTimeout::poll(gui::Context& ctx,
                         std::optional<std::pair<std::string_view, std::string_view>> notice) {
    if (!notice) {
        // Forgetting the notice means that the same text gets a full new period when it comes back
        // later.
        last.reset();
        return false;
    }
    const double now = ctx.input().time();
    if (!last || last->first != notice->first || last->second != notice->second) {
        // Copies both strings, because the views passed in may not outlive this call. The deadline
        // is set only here, so repeated polls with an unchanged notice don't extend it.
        last.emplace(std::string(notice->first), std::string(notice->second));
        deadline = now + kNoticeSeconds;
    }
    const double remaining = deadline - now;
    if (remaining <= 0.0) return true;
    // Without input there may be no further frame, so one is requested for the moment the notice
    // runs out.
    ctx.request_repaint_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(remaining)));
    return false;
}

}  // namespace ondrel::ecomp
