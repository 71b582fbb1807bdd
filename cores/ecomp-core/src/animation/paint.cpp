/*
 * Blends colours channel by channel and strokes the rings that mark focus and selection. Both
 * blends interpolate in float and round back to bytes through the same helpers. A ring combines a
 * translucent glow outside the rectangle, its corner radii enlarged to follow the wider outline,
 * with a thin line just inside the edge.
 */
#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {

namespace {

// Half away from zero; a NaN channel (from a NaN t) reads as 0 rather than
// reaching an undefined conversion.
std::uint8_t round_channel(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0F, 255.0F));
}

float lerp_channel(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<float>(a) * (1.0F - t) + static_cast<float>(b) * t;
}

std::uint8_t grow_radius(std::uint8_t r) {
    // Added as int and capped, so a radius of 254 becomes 255 instead of wrapping to 0.
    return static_cast<std::uint8_t>(std::min(static_cast<int>(r) + 2, 255));
}

gui::CornerRadius grow(gui::CornerRadius r) {
    return {grow_radius(r.nw), grow_radius(r.ne), grow_radius(r.sw), grow_radius(r.se)};
}

}  // namespace

gui::Color32 mix_color(gui::Color32 a, gui::Color32 b, float t) {
    // NaN is tested first because clamp would let it through; it yields `a`. With channels 100 and
    // 200, t = 0.25 gives 125.
    t = std::isnan(t) ? 0.0F : std::clamp(t, 0.0F, 1.0F);
    return gui::Color32::from_rgba_unmultiplied(
        round_channel(lerp_channel(a.r, b.r, t)), round_channel(lerp_channel(a.g, b.g, t)),
        round_channel(lerp_channel(a.b, b.b, t)), round_channel(lerp_channel(a.a, b.a, t)));
}

gui::Color32 shade_color(gui::Color32 c, bool toward_black, float t) {
    const std::uint8_t target = toward_black ? 0 : 255;
    return gui::Color32::from_rgba_unmultiplied(round_channel(lerp_channel(c.r, target, t)),
                                                round_channel(lerp_channel(c.g, target, t)),
                                                round_channel(lerp_channel(c.b, target, t)), c.a);
}

void paint_focus_ring(gui::Ui& ui, gui::Rect rect, gui::CornerRadius radius, gui::Color32 accent,
                      bool dark, bool halo, std::optional<gui::Color32> outline) {
    if (!ui.is_rect_visible(rect)) return;
    gui::Painter painter = ui.painter();
    if (halo) {
        const std::uint8_t alpha = dark ? 0x24 : 0x1a;
        const gui::Color32 glow =
            gui::Color32::from_rgba_unmultiplied(accent.r, accent.g, accent.b, alpha);
        // The stroke starts 1.5 points out and is 2.5 wide, so the glow reaches 4 points beyond
        // `rect`; a clip tighter than that cuts it.
        painter.rect_stroke(rect.expand(1.5F), grow(radius), {2.5F, glow},
                            gui::StrokeKind::Outside);
    }
    if (outline) {
        // Independent of `halo`: without an outline colour no inner line is drawn.
        painter.rect_stroke(rect, radius, {1.0F, outline->gamma_multiply(dark ? 0.42F : 0.34F)},
                            gui::StrokeKind::Inside);
    }
}

void paint_focus_ring(gui::Ui& ui, gui::Rect rect, const ThemeTokens& tokens,
                      gui::CornerRadius radius, bool halo, std::optional<gui::Color32> outline) {
    paint_focus_ring(ui, rect, radius, tokens.accent, tokens.dark, halo, outline);
}

void paint_selection_ring(gui::Painter& painter, gui::Rect rect, gui::CornerRadius radius,
                          gui::Color32 colour) {
    const gui::Color32 glow =
        gui::Color32::from_rgba_unmultiplied(colour.r, colour.g, colour.b, 0x2c);
    // The glow covers 1.5 to 4.5 points outside `rect`, while the solid line stays within it.
    painter.rect_stroke(rect.expand(1.5F), grow(radius), {3.0F, glow}, gui::StrokeKind::Outside);
    painter.rect_stroke(rect, radius, {1.5F, colour}, gui::StrokeKind::Inside);
}

}  // namespace ondrel::ecomp
