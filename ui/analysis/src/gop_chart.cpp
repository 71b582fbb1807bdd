/*
 * Draws a bar chart of frame sizes for a window of the frame list and reports which frame was
 * clicked. gop_layout derives the window, the scale and the slot width once per paint; gop_bar and
 * gop_hit both work from that result, so painted slots and hit zones share their edges. Three
 * kinds of position are in play: a slot number within the window, an index into the frames span,
 * and the frame's own index field, which is what the selection and the returned click use. The
 * caller holds the selection and the window.
 */
#include "ondrel/analysis/gop_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ondrel/analysis/numbers.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/text/readable_number.hpp"
#include "placed_text.hpp"
#include "texts.hpp"

namespace ondrel::analysis {
namespace {

constexpr float kMinWidth = 260.0F;
constexpr float kPlotLeft = 44.0F;
constexpr float kPlotTop = 14.0F;
constexpr float kPlotRight = 12.0F;
constexpr float kPlotBottom = 32.0F;
constexpr float kMinBarWidth = 2.5F;
constexpr float kMinBarHeight = 5.0F;
// The hit zone reaches over the parameter-set dots under the plot.
constexpr float kHitBelowPlot = 14.0F;

constexpr double kBytesPerKb = 1024.0;
// The axis label keeps this far inside the block's edges.
constexpr float kTextInset = 3.0F;

// The axis top in KB: the round value at or above the largest frame.
double axis_top_kb(std::uint64_t max_bytes) {
    // A largest frame of 153600 bytes is 150 KB, for which round_axis_top passes over 10, 20, 25,
    // 50 and 100 and settles on 200.
    return round_axis_top(static_cast<double>(max_bytes) / kBytesPerKb);
}

const gui::FontId kAxisFont{9.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kCaptionFont{9.8F, gui::FontFamily::Monospace, {}};
const gui::FontId kEmptyFont{12.0F, gui::FontFamily::Proportional, {}};

}  // namespace

// Turns a requested window into a half-open range inside n frames. For n = 10, start 8 and length
// 5 give {8, 10}, and start 50 is pulled back to the last frame and gives {9, 10}. A length of 0
// counts as 1, so the range is empty only when n is 0.
GopWindow gop_window(std::size_t n, std::uint64_t window_start, std::uint64_t window_len) {
    const std::uint64_t last = n == 0 ? 0 : n - 1;
    const std::uint64_t s = std::min(window_start, last);
    const std::uint64_t len = std::max<std::uint64_t>(window_len, 1);
    // s + len may wrap for a huge length: compare against what is left.
    const std::uint64_t e = len >= n - s ? n : s + len;
    return {static_cast<std::size_t>(s), static_cast<std::size_t>(e)};
}

// Needs at least one frame for a usable slot width, since the plot width is divided by the number
// of frames in the window. The scale follows the largest frame in the window, not in the whole
// list, so scrolling can change the axis.
GopLayout gop_layout(gui::Rect block, std::span<const model::AccessUnitFrame> frames,
                     std::uint64_t window_start, std::uint64_t window_len) {
    GopLayout l;
    l.block = block;
    l.window = gop_window(frames.size(), window_start, window_len);
    for (std::size_t i = l.window.start; i < l.window.end; ++i) {
        l.max_bytes = std::max(l.max_bytes, frames[i].total_bytes);
    }
    // Stays above zero even when the frames in the window hold no bytes, because round_axis_top
    // gives 1 for zero; gop_bar divides by this value.
    l.top_bytes = axis_top_kb(l.max_bytes) * kBytesPerKb;
    l.plot = gui::Rect{{block.min.x + kPlotLeft, block.min.y + kPlotTop},
                       {block.max.x - kPlotRight, block.max.y - kPlotBottom}};
    const auto count = static_cast<float>(l.window.end - l.window.start);
    l.slot_width = l.plot.width() / count;
    // A 10-point slot gets an 8-point bar with a 2-point gap; a 3-point slot would leave 1, so the
    // minimum of 2.5 applies.
    l.bar_width = std::max(l.slot_width - 2.0F, kMinBarWidth);
    return l;
}

// k counts from the window's start, not from the start of the frames. The slot spans the full plot
// height, while the bar grows upwards from the plot's bottom edge.
GopBar gop_bar(const GopLayout& l, std::size_t k, std::uint64_t total_bytes) {
    const float w = l.slot_width;
    // Negative once the slot is narrower than the minimum bar: a 2-point slot gives -0.25, which
    // keeps the bar centred and lets it overlap its neighbours a little.
    const float inset = (w - l.bar_width) / 2.0F;
    const float sx0 = l.plot.min.x + static_cast<float>(k) * w;
    const float sx1 = l.plot.min.x + static_cast<float>(k + 1) * w;
    const float bx0 = sx0 + inset;
    const float plot_h = l.plot.height();
    // A frame of half the axis top fills half the plot height. The minimum keeps tiny and empty
    // frames visible, so the lowest bars are not to scale.
    const float h = std::max(
        static_cast<float>(static_cast<double>(total_bytes) / l.top_bytes) * plot_h, kMinBarHeight);
    return {gui::Rect{{sx0, l.plot.min.y}, {sx1, l.plot.max.y}},
            gui::Rect{{bx0, l.plot.max.y - h}, {bx0 + l.bar_width, l.plot.max.y}}};
}

// Returns an index into the frames span, with the window's start already added, or nothing when
// the point is outside the slots.
std::optional<std::size_t> gop_hit(const GopLayout& l, gui::Vec2 p) {
    // Written as a negated range test so that a NaN coordinate is rejected too.
    if (!(p.y >= l.plot.min.y && p.y <= l.plot.max.y + kHitBelowPlot)) return std::nullopt;
    const std::size_t count = l.window.end - l.window.start;
    if (count == 0 || !(l.slot_width > 0.0F)) return std::nullopt;
    // Only the slots around the estimate can hold the point; test those in
    // order with the painter's own edges so the later (right-hand) one wins.
    const float guess = std::floor((p.x - l.plot.min.x) / l.slot_width);
    // A point on the last slot's right edge gives a guess equal to count, and rounding near the
    // left edge may give -1, so both go on to the exact test. The check also bounds the value
    // before it is cast to an integer.
    if (!(guess >= -1.0F && guess <= static_cast<float>(count))) return std::nullopt;
    const auto centre = static_cast<std::int64_t>(guess);
    std::optional<std::size_t> hit;
    // With 10-point slots starting at 44, x = 64 gives a guess of 2. Slot 1 (54 to 64) and slot 2
    // (64 to 74) both contain the point, and the loop ends with 2.
    for (std::int64_t k = std::max<std::int64_t>(centre - 1, 0);
         k <= std::min<std::int64_t>(centre + 1, static_cast<std::int64_t>(count) - 1); ++k) {
        const float sx0 = l.plot.min.x + static_cast<float>(k) * l.slot_width;
        const float sx1 = l.plot.min.x + static_cast<float>(k + 1) * l.slot_width;
        if (p.x >= sx0 && p.x <= sx1) hit = l.window.start + static_cast<std::size_t>(k);
    }
    return hit;
}

std::string_view frame_kind_label(model::FrameKind kind) {
    switch (kind) {
        case model::FrameKind::KeyframeIdr:
            return "IDR";
        case model::FrameKind::ParameterSet:
            return "PS";
        case model::FrameKind::PredictedP:
            return "P";
        case model::FrameKind::BidirectionalB:
            return "B";
        case model::FrameKind::AudioOrOther:
            break;
    }
    return "AU";
}

// The order of the tests is the priority: a frame with its own loss is full red, one that is only
// marked corrupted is a fainter red, and the kind decides the colour only when neither flag is
// set.
gui::Color32 gop_bar_colour(const model::AccessUnitFrame& frame, const AnalysisPalette& palette,
                            const ecomp::ThemeTokens& tokens) {
    if (frame.local_loss) return palette.red;
    if (frame.gop_corrupted) return with_alpha(palette.red, 165);
    switch (frame.kind) {
        case model::FrameKind::KeyframeIdr:
            return palette.amber;
        case model::FrameKind::ParameterSet:
            return palette.emerald;
        case model::FrameKind::PredictedP:
            return palette.sky;
        case model::FrameKind::BidirectionalB:
            return palette.violet;
        case model::FrameKind::AudioOrOther:
            break;
    }
    return tokens.text_muted;
}

std::string gop_axis_label(std::uint64_t max_bytes) {
    return fmt::format("{}KB", text::plain_number(axis_top_kb(max_bytes)));
}

// Only one badge is appended, with local loss taking precedence over corruption as it does in
// gop_bar_colour.
std::string gop_hover_text(const model::AccessUnitFrame& frame, const ecomp::CatalogRef& texts) {
    std::string suffix;
    if (frame.local_loss) {
        suffix = fmt::format(" · {}", texts.lookup(keys::kGopBadgeLoss));
    } else if (frame.gop_corrupted) {
        suffix = fmt::format(" · {}", texts.lookup(keys::kGopBadgeCascade));
    }
    return fmt::format("Frame #{} [{}] · {} KB · {} RTP pkts · +{} ms{}", frame.index,
                       frame_kind_label(frame.kind),
                       text::format_fixed(static_cast<double>(frame.total_bytes) / 1024.0, 1),
                       frame.packet_count, text::plain_number(round_half_away(frame.offset_ms)),
                       suffix);
}

// Returns the index field of the frame clicked in this pass, or nothing. It does not change the
// selection; the caller passes the new one in on a later call.
std::optional<std::uint64_t> paint_gop_chart(gui::Ui& ui, const ecomp::CatalogRef& texts,
                                             std::span<const model::AccessUnitFrame> frames,
                                             std::optional<std::uint64_t> selected,
                                             std::uint64_t window_start, std::uint64_t window_len,
                                             float height) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const AnalysisPalette palette = analysis_palette(tokens.dark);
    const float width = std::max(ui.available_width(), kMinWidth);
    const gui::Response response = ui.allocate_exact_size(
        {width, clamp_number(height, 0.0F, std::numeric_limits<float>::max())},
        gui::Sense::clickable());
    const gui::Rect block = response.rect;
    gui::Painter painter = ui.painter();
    painter.rect(block, gui::CornerRadius::same(8), palette.chart_background,
                 gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);

    if (frames.empty()) {
        const std::string_view empty = texts.lookup(keys::kGopEmpty);
        (void)paint_text_within(painter, block.center(), gui::Align2::center_center(), empty,
                                kEmptyFont, tokens.text_muted, block.shrink(kTextInset));
        ui.record(gui::widget_info(response.id, gui::Role::Image, empty, ui.is_enabled(), block));
        return std::nullopt;
    }

    const GopLayout l = gop_layout(block, frames, window_start, window_len);
    const gui::Rect& plot = l.plot;
    const gui::Stroke grid{1.0F, palette.grid_line};
    for (const float y : {plot.max.y, (plot.min.y + plot.max.y) / 2.0F, plot.min.y}) {
        painter.hline(plot.min.x, plot.max.x, y, grid);
    }
    (void)paint_text_within(painter, {plot.min.x - 6.0F, plot.min.y}, gui::Align2::right_center(),
                            gop_axis_label(l.max_bytes), kAxisFont, tokens.text_muted,
                            block.shrink(kTextInset));
    painter.text({plot.min.x - 6.0F, plot.max.y}, gui::Align2::right_center(), "0", kAxisFont,
                 tokens.text_muted);

    const gui::Color32 stripe = with_alpha(palette.red, 22);
    const gui::Color32 outline = tokens.dark ? gui::Color32::from_hex(0xFFFFFF) : tokens.text;
    for (std::size_t pos = l.window.start; pos < l.window.end; ++pos) {
        const model::AccessUnitFrame& f = frames[pos];
        const GopBar b = gop_bar(l, pos - l.window.start, f.total_bytes);
        // The margin covers what is painted outside the slot: the parameter-set dot reaches 7 +
        // 2.8 points below the plot, well within the 14 allowed. Without it, those marks could
        // vanish while still partly in view.
        if (!painter.is_visible(b.slot.union_with(b.bar).expand(kHitBelowPlot))) continue;
        // The stripe goes down first so that the bar, dots and selection outline stay on top of
        // it.
        if (f.local_loss || f.gop_corrupted) painter.rect_filled(b.slot, {}, stripe);
        painter.rect_filled(b.bar, gui::CornerRadius::same(2), gop_bar_colour(f, palette, tokens));
        const float cx = (b.bar.min.x + b.bar.max.x) / 2.0F;
        if (f.has_parameter_set) {
            painter.circle({cx, plot.max.y + 7.0F}, 2.8F, palette.emerald, {});
        }
        if (f.local_loss) painter.circle({cx, plot.min.y + 3.0F}, 3.0F, palette.red, {});
        // Compares the frame's own index, not its position, so the selection stays on the same
        // frame when the window moves.
        if (selected && *selected == f.index) {
            painter.rect_stroke(b.bar.expand(1.5F), gui::CornerRadius::same(3),
                                gui::Stroke{2.0F, outline}, gui::StrokeKind::Outside);
        }
    }

    const std::optional<gui::Vec2> pointer = ui.ctx().input().pointer_pos();
    std::optional<std::size_t> hovered;
    if (response.hovered && pointer) hovered = gop_hit(l, *pointer);
    std::optional<std::uint64_t> clicked;
    if (response.clicked) {
        // The press position decides which bar was meant, even if the pointer has moved since. The
        // current pointer is only a fallback, and with neither the click selects nothing.
        std::optional<gui::Vec2> at = response.press_pos;
        if (!at && response.hovered) at = pointer;
        if (at) {
            if (const auto hit = gop_hit(l, *at)) clicked = frames[*hit].index;
        }
    }

    const gui::Vec2 caption_at{plot.min.x, block.max.y - 8.0F};
    // One line, cut with "…" at the block's edge: a translated suffix makes
    // the description longer than a narrow chart.
    const gui::Rect caption_room{{plot.min.x, block.min.y},
                                 {block.max.x - kTextInset, block.max.y}};
    std::string caption;
    if (hovered) {
        caption = gop_hover_text(frames[*hovered], texts);
        (void)paint_text_within(painter, caption_at, gui::Align2::left_center(), caption,
                                kCaptionFont, tokens.text, caption_room);
    } else {
        const std::string start = std::to_string(l.window.start);
        // The caption shows an inclusive end, so the window {8, 10} reads as 8 to 9. Subtracting
        // is fine here because a list with frames has at least one in its window.
        const std::string end = std::to_string(l.window.end - 1);
        const std::string total = std::to_string(frames.size());
        const std::array<ecomp::TemplateArg, 3> args{
            {{"start", start}, {"end", end}, {"total", total}}};
        caption = texts.format(keys::kGopCaption, args);
        (void)paint_text_within(painter, caption_at, gui::Align2::left_center(), caption,
                                kCaptionFont, tokens.text_muted, caption_room);
    }
    // Records the full caption, even where the painted one was cut to fit.
    ui.record(gui::widget_info(response.id, gui::Role::Image, caption, ui.is_enabled(), block));
    return clicked;
}

}  // namespace ondrel::analysis
