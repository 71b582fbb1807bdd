/*
 * Draws a progress bar, either filled to a fraction or busy with a travelling segment, under an
 * optional header of caption and value. show_progress resolves the theme colours and the animated
 * fraction into a ProgressPaint, then hands it to paint_progress_body, which lays out and paints.
 * Text and accessibility data use the requested fraction, while the fill follows the animated one.
 * Layers go down in order: track, halo, fill, then the sheen and a bright leading edge.
 */
#include "ondrel/ecomp/progress.hpp"

#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/numeric.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/tone_color.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kMinHeight = 3.0F;
constexpr float kMaxHeight = 14.0F;
constexpr float kMinWidth = 32.0F;
constexpr float kRowHeight = 16.0F;
constexpr float kRowGap = 5.0F;
constexpr float kValueSize = 11.5F;
constexpr float kValueGap = 8.0F;
constexpr float kCaptionSize = 12.0F;
constexpr float kCaptionMinWidth = 16.0F;
constexpr float kFillSeconds = 0.14F;
constexpr float kBusyPeriod = 1.2F;
constexpr float kSheenPeriod = 1.35F;
constexpr float kBusySpan = 0.3F;
constexpr float kHaloMinHeight = 5.0F;
constexpr float kHaloGrow = 1.5F;
constexpr float kHaloFade = 0.18F;
constexpr float kEdgeWidth = 4.0F;

float unit(float v) {
    // NaN is tested first because clamp would pass it through.
    return std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F);
}

// The segment of the track that is filled, as fractions of its width.
struct Segment {
    float start = 0.0F;
    float end = 0.0F;
};

// round(fraction × 100); NaN and negatives give 0, the rest saturates.
std::uint32_t percent_of(float fraction) {
    return saturating_cast<std::uint32_t>(std::round(static_cast<double>(fraction) * 100.0));
}

// The factor 1.3 is the track plus the segment's own span, so the segment slides in from the left
// and out at the right. Phase 0 gives an empty 0 to 0, phase 0.5 gives 0.35 to 0.65, and phase 1
// gives an empty 1 to 1. When not moving it rests in the middle, at 0.35 to 0.65.
Segment busy_segment(float phase, bool moving) {
    const float start = moving ? 1.3F * phase - kBusySpan : 0.35F;
    return {std::max(start, 0.0F), std::min(start + kBusySpan, 1.0F)};
}

void paint_header(gui::Ui& ui, const ProgressOptions& options, const ProgressPaint& paint,
                  std::optional<std::string_view> right) {
    const float width = std::max(ui.available_width(), kMinWidth);
    const gui::Response row = ui.allocate_exact_size({width, kRowHeight}, gui::Sense::hover());
    // Space is allocated before this test, so a header scrolled out of view still takes its
    // height.
    if (!ui.is_rect_visible(row.rect)) return;
    gui::Painter painter = ui.widget_painter();
    const float cy = row.rect.center().y;
    float slot = 0.0F;
    if (right) {
        const gui::Rect r =
            painter.text({row.rect.max.x, cy}, gui::Align2::right_center(), *right,
                         {kValueSize, gui::FontFamily::Monospace, {}}, paint.text_muted);
        slot = r.width() + kValueGap;
    }
    if (options.caption) {
        // The value is painted first and the caption is cut to what remains: in a 200 wide row
        // with a value 30 wide, the slot is 38 and the caption gets 162. The minimum keeps the
        // limit positive when a long value fills the row.
        const float limit = std::max(row.rect.width() - slot, kCaptionMinWidth);
        const gui::Galley caption =
            ui.ctx().layout(*options.caption, {kCaptionSize, gui::FontFamily::Proportional, {}},
                            gui::TextWrap::Elide, limit);
        painter.galley({row.rect.min.x, cy - caption.size.y / 2.0F}, caption, paint.text);
    }
}

}  // namespace

ProgressOptions ProgressOptions::with_height(float h) const {
    ProgressOptions out = *this;
    // An infinite or NaN height leaves the existing one in place instead of being clamped.
    if (std::isfinite(h)) out.height = std::clamp(h, kMinHeight, kMaxHeight);
    return out;
}

std::string progress_percent_text(float fraction, LanguageId language) {
    const std::uint32_t percent = percent_of(fraction);
    const bool spaced = language == LanguageId::German || language == LanguageId::French ||
                        language == LanguageId::Spanish || language == LanguageId::Russian;
    // The space is a no-break one, so the number and its sign cannot be split across lines.
    return std::to_string(percent) + (spaced ? "\u00A0%" : "%");
}

gui::Response show_progress(gui::Ui& ui, const ProgressOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    ProgressPaint paint;
    paint.tone = tone_color(tokens, options.tone, AccentShade::Accent);
    paint.surface = tokens.surface;
    paint.text = tokens.text;
    paint.text_muted = tokens.text_muted;
    paint.border = tokens.border;
    paint.reduced_motion = tokens.reduced_motion;
    paint.dark = tokens.dark;
    paint.bar_id = ui.id().with(options.id_salt);
    // A busy bar ignores the fraction when painting, so it skips the transition and its stored
    // state.
    paint.animated_fraction =
        options.busy
            ? options.fraction
            : animate_transition(Easing::Linear, ui.ctx(), paint.bar_id.with("fill"),
                                 tokens.reduced_motion, false, kFillSeconds, options.fraction)
                  .value;
    gui::UiBuilder builder;
    builder.id_salt = paint.bar_id;
    builder.layout = gui::Layout::top_down();
    return ui.child(std::move(builder),
                    [&](gui::Ui& child) { paint_progress_body(child, options, paint); });
}

void paint_progress_body(gui::Ui& ui, const ProgressOptions& options, const ProgressPaint& paint) {
    ui.set_item_spacing({ui.item_spacing().x, kRowGap});
    // Declared outside the branch because `right` may point into it until the header is painted.
    std::string percent;
    std::optional<std::string_view> right = options.value_text;
    // A caller's own text wins over the computed percentage, and a busy bar has no percentage to
    // show.
    if (!right && options.show_value && !options.busy) {
        percent = progress_percent_text(options.fraction, active_language(ui.ctx()));
        right = percent;
    }
    if (right || options.caption) paint_header(ui, options, paint, right);

    // A bar built without a height has no track to speak of.
    const float height = std::isfinite(options.height) ? options.height : 0.0F;
    const gui::Response track = ui.allocate_exact_size(
        {std::max(ui.available_width(), kMinWidth), height}, gui::Sense::hover());
    gui::WidgetInfo info =
        gui::widget_info(track.id, gui::Role::ProgressBar,
                         options.caption.value_or(std::string_view{}), ui.is_enabled(), track.rect);
    // Takes the requested fraction, so assistive tools get the target value at once and not the
    // steps of the animation.
    const std::string value = std::to_string(percent_of(options.fraction));
    // Leaving the value unset while busy marks the progress as indeterminate. Recording happens
    // before the visibility test, so a bar outside the view is still reported.
    if (!options.busy) info.value = value;
    ui.record(info);
    const gui::Rect rect = track.rect;
    if (!ui.is_rect_visible(rect)) return;

    gui::Painter painter = ui.widget_painter();
    // Half the height gives fully rounded ends: a bar 8 high has a radius of 4.
    const std::uint8_t r =
        saturating_cast<std::uint8_t>(std::round(static_cast<double>(options.height) / 2.0));
    const auto radius = gui::CornerRadius::same(r);
    painter.rect_filled(rect, radius,
                        mix_color(paint.surface, paint.border, paint.dark ? 0.42F : 0.48F));

    // One flag governs both the busy segment and the sheen: a disabled bar or reduced motion stops
    // them.
    const bool moving = ui.is_enabled() && !paint.reduced_motion;
    Segment segment;
    if (options.busy) {
        const float phase = cycle_phase(ui.ctx(), paint.bar_id.with("busy"), paint.reduced_motion,
                                        moving, kBusyPeriod);
        segment = busy_segment(phase, moving);
    } else {
        segment = {0.0F, unit(paint.animated_fraction)};
    }
    const float track_w = rect.width();
    const float segment_w = (segment.end - segment.start) * track_w;
    // No sheen on a nearly empty or completed bar, so a finished one comes to rest.
    const bool sheen_on = !options.busy && moving && paint.animated_fraction >= 0.01F &&
                          paint.animated_fraction < 0.995F;
    // Written as a negated comparison so that a NaN width also ends here. The sheen cycle is still
    // called, as inactive, to match the path where a fill is drawn.
    if (!(segment_w > 0.5F)) {
        (void)cycle_phase(ui.ctx(), paint.bar_id.with("sheen"), paint.reduced_motion, false,
                          kSheenPeriod);
        return;
    }
    // A small fill is widened to the bar's height so its rounded ends fit: 1% of a 200 wide track
    // is 2, which becomes 8 on a bar 8 high. A busy segment keeps its true width, since widening
    // it near the right end would push it past the track.
    const float fill_w = options.busy ? segment_w : std::max(std::min(track_w, height), segment_w);
    const gui::Rect fill = gui::Rect::from_min_size(
        {rect.min.x + segment.start * track_w, rect.min.y}, {fill_w, rect.height()});
    if (rect.height() >= kHaloMinHeight) {
        // The radius grows with the rect, so the halo's corners stay parallel to the fill's.
        const auto halo_r =
            saturating_cast<std::uint8_t>(std::round(static_cast<double>(r) + kHaloGrow));
        painter.rect_filled(fill.expand(kHaloGrow), gui::CornerRadius::same(halo_r),
                            linear_fade(paint.tone, kHaloFade));
    }
    painter.rect_filled(fill, radius, paint.tone);

    const bool sheen = sheen_on && fill_w > 14.0F;
    const float q = cycle_phase(ui.ctx(), paint.bar_id.with("sheen"), paint.reduced_motion, sheen,
                                kSheenPeriod);
    if (!sheen) return;
    // The band starts and ends outside the fill, so without this clip it would show on the bare
    // track and beyond it.
    gui::Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(fill));
    // About a third of the fill, within limits: a fill of 100 gets a band of 34, one of 300 gets
    // 72.
    const float s = std::clamp(0.34F * fill_w, 16.0F, 72.0F);
    // At q = 0 the band lies just left of the fill and at q = 1 just right of it, so the cycle
    // restarts without a visible jump.
    const float left = (fill_w + s) * q + (fill.min.x - s);
    const std::uint8_t sheen_alpha = paint.dark ? 0x40 : 0x60;
    clipped.rect_filled(gui::Rect::from_min_size({left, fill.min.y}, {s, fill.height()}), radius,
                        gui::Color32::from_rgba_unmultiplied(255, 255, 255, sheen_alpha));
    clipped.rect_filled(
        gui::Rect::from_min_size({std::max(fill.max.x - kEdgeWidth, fill.min.x), fill.min.y},
                                 {std::min(fill_w, kEdgeWidth), fill.height()}),
        radius, gui::Color32::from_rgba_unmultiplied(255, 255, 255, 0x5A));
}

}  // namespace ondrel::ecomp
