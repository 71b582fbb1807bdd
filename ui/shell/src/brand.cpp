/*
 * Paints the brand mark straight through the painter and wraps it in a small hoverable widget for
 * the title bar. Shapes are layered from the tile up to the dot, so later ones cover earlier ones.
 * The painting function reserves no space; its callers do that.
 */
#include "ondrel/shell/brand.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/color.hpp"

namespace ondrel::shell {

void paint_brand_mark(gui::Ui& ui, gui::Rect rect) {
    using gui::Color32;
    // The theme changes only the border's opacity; the other colours are fixed.
    const bool dark = ecomp::ThemeTokens::resolve_for_ui(ui).dark;
    const float x0 = rect.min.x;
    const float y0 = rect.min.y;
    const float w = rect.width();
    const float h = rect.height();
    const auto at = [&](float gx, float gy) {
        return gui::Vec2{x0 + gx * w / 64.0F, y0 + gy * h / 64.0F};
    };
    // A 24-point mark gives 6.48, rounded to 6. The clamp keeps the value within what the 8-bit
    // cast can hold.
    const float rounded = std::clamp(std::round(0.27F * w), 0.0F, 255.0F);
    const auto radius = gui::CornerRadius::same(static_cast<std::uint8_t>(rounded));
    gui::Painter p = ui.painter();

    p.rect_filled(rect, radius, Color32::from_hex(0x11161E));
    p.rect_stroke(
        rect, radius,
        gui::Stroke{1.0F, Color32::from_rgba_unmultiplied(0x38, 0xBD, 0xF8, dark ? 84 : 64)},
        gui::StrokeKind::Inside);
    // The lower limits keep small marks legible: at 24 points this line would be 0.525 wide and is
    // drawn at 0.8.
    p.line_segment(at(10, 36), at(54, 36),
                   gui::Stroke{std::max(1.4F * w / 64.0F, 0.8F),
                               Color32::from_rgba_unmultiplied(0x94, 0xA3, 0xB8, 70)});
    // The trace begins and ends on the baseline's own end points.
    const std::array<gui::Vec2, 7> trace{at(10, 36), at(19, 36), at(24, 20), at(30, 46),
                                         at(36, 15), at(42, 36), at(54, 36)};
    p.path(trace, false, Color32::transparent(),
           gui::Stroke{std::max(3.4F * w / 64.0F, 1.4F), Color32::from_hex(0x38BDF8)});
    p.circle(at(49, 18), std::max(4.2F * w / 64.0F, 1.8F), Color32::from_hex(0xF59E0B),
             gui::Stroke{});
}

gui::Response show_brand_label(gui::Ui& ui) {
    const gui::Response r = ui.allocate_exact_size({28.0F, 26.0F}, gui::Sense::hover());
    const gui::Vec2 c = r.rect.center();
    // The 24-point square leaves 2 points at each side and 1 above and below.
    paint_brand_mark(ui, gui::Rect{{c.x - 12.0F, c.y - 12.0F}, {c.x + 12.0F, c.y + 12.0F}});
    ui.on_hover_text(r, "Ondrel");
    return r;
}

}  // namespace ondrel::shell
