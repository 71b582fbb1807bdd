/*
 * Shows a framed tile with a label, a large value, and optional icon, change badge, sparkline and
 * footnote. show_stat_tile resolves the theme, picks an accent from the tone of the change and
 * sizes the frame, then tile_body stacks the rows inside it. The accent colours only the
 * sparkline, while the badge gets the tone itself.
 */
#include "ondrel/ecomp/stat_tile.hpp"

#include <algorithm>
#include <limits>

#include "../frame/frame.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/tone_color.hpp"

namespace ondrel::ecomp {

namespace {

constexpr gui::Vec2 kMargin{14.0F, 12.0F};
constexpr float kSmallText = 11.5F;
constexpr float kIconSide = 16.0F;
constexpr float kSparklineHeight = 24.0F;

gui::Shadow tile_shadow(bool dark) {
    if (dark) return {{0.0F, 4.0F}, 14, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 72)};
    return {{0.0F, 2.0F}, 10, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 12)};
}

gui::FontId small_font() {
    return {kSmallText, gui::FontFamily::Proportional, {}};
}

// Measured without wrapping at infinite width, so the result is the height of the text as the rows
// draw it, on its own lines only.
float text_height(gui::Ui& ui, std::string_view text, const gui::FontId& font) {
    return ui.ctx()
        .layout(text, font, gui::TextWrap::None, std::numeric_limits<float>::infinity())
        .size.y;
}

// One left-to-right row of a known height, so its items centre on it.
template <class F>
void row(gui::Ui& ui, float height, float spacing_x, F&& body) {
    gui::UiBuilder b;
    b.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), height});
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    ui.child(std::move(b), [&](gui::Ui& r) {
        r.set_item_spacing({spacing_x, r.item_spacing().y});
        body(r);
    });
}

void tile_body(gui::Ui& ui, const ThemeTokens& tokens, const StatTileOptions& options,
               gui::Color32 accent) {
    ui.set_item_spacing({ui.item_spacing().x, 6.0F});
    const bool icon = options.icon != ICON_NONE;
    // The row height must be known before the row is laid out, so it is the taller of the label
    // and the icon, if there is one.
    row(ui, std::max(text_height(ui, options.label, small_font()), icon ? kIconSide : 0.0F),
        ui.item_spacing().x, [&](gui::Ui& r) {
            r.label_styled(options.label, small_font(), tokens.text_muted, gui::TextWrap::None);
            if (!icon) return;
            gui::UiBuilder end;
            // A nested right-to-left layout takes the space left after the label and puts the icon
            // at the far end of the row.
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            r.child(std::move(end), [&](gui::Ui& e) {
                const gui::Response box =
                    e.allocate_exact_size({kIconSide, kIconSide}, gui::Sense::hover());
                gui::Painter painter = e.painter();
                (void)paint_icon(options.icon, painter, box.rect, tokens.text_muted);
            });
        });
    const gui::FontId value_font{22.0F, gui::FontFamily::Proportional, {}};
    row(ui, text_height(ui, options.value, value_font), 8.0F, [&](gui::Ui& r) {
        r.label_styled(options.value, value_font, tokens.text, gui::TextWrap::None);
        if (options.delta_tone != Tone::None) {
            (void)show_badge(r, {options.delta_text, options.delta_tone});
        }
    });
    // Same minimum of two values as paint_sparkline, checked here so that a series too short to
    // draw reserves no height.
    if (options.sparkline && options.sparkline->size() >= 2) {
        const gui::Response line =
            ui.allocate_exact_size({ui.available_width(), kSparklineHeight}, gui::Sense::hover());
        if (ui.is_rect_visible(line.rect)) {
            gui::Painter painter = ui.painter();
            paint_sparkline(painter, line.rect, *options.sparkline, accent, tokens.dark);
        }
    }
    if (options.footnote) {
        ui.label_styled(*options.footnote, small_font(), tokens.text_muted, gui::TextWrap::Elide);
    }
}

}  // namespace

// The 30 taken off covers the two side margins of 14 plus 2 more. A width of 200 with 150
// available gives min(170, 150) = 150. Both sides have a floor of 80, so the body stays 80 wide
// even when less is available.
float stat_tile_body_width(float width, float available) {
    return std::min(std::max(width - 30.0F, 80.0F), std::max(available, 80.0F));
}

// Only success, warning and danger bring their own colour; the remaining tones, including None,
// use the theme accent.
gui::Color32 stat_tile_accent(const ThemeTokens& tokens, Tone tone) {
    const bool status = tone == Tone::Success || tone == Tone::Warning || tone == Tone::Danger;
    return status ? tone_color(tokens, tone, AccentShade::Accent) : tokens.accent;
}

gui::Response show_stat_tile(gui::Ui& ui, const StatTileOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Color32 accent = stat_tile_accent(tokens, options.delta_tone);
    FrameLook look{tokens.surface_raised,
                   mix_color(tokens.surface_raised, tokens.border, tokens.dark ? 0.4F : 0.34F),
                   gui::CornerRadius::same(10), tile_shadow(tokens.dark), kMargin};
    FrameSize size;
    if (options.width) {
        size.content_width =
            stat_tile_body_width(*options.width, frame_inner_available(ui, kMargin));
    } else {
        // Without a set width the tile fills a vertical layout, but doesn't claim the whole row in
        // a horizontal one.
        size.fill_width = !ui.layout().is_horizontal();
    }
    // Turns an outer height into a content height by removing both 12-unit margins and 2 more: 120
    // becomes 94, and 40 becomes the floor of 24. It is a minimum, so taller content can still
    // grow the tile.
    if (options.height) size.min_content_height = std::max(*options.height - 26.0F, 24.0F);
    return show_frame(ui, look, size,
                      [&](gui::Ui& body) { tile_body(body, tokens, options, accent); });
}

}  // namespace ondrel::ecomp
