/*
 * Works out the width, start point and fill of a text field and paints its frame and hint. The
 * functions keep no state of their own and work only from their arguments. The frame goes into a
 * shape slot that the caller has already reserved, while the hint is painted at once.
 */
#include "components/field_frame/field_frame.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/gui/text_edit.hpp"

namespace ondrel::ecomp {

float resolve_field_width(std::optional<float> request, float fallback, float floor,
                          float available) {
    float requested = request.value_or(fallback);
    float maximum = 0.0F;
    if (std::isfinite(available)) {
        // Space under 24 counts as 24, so a request of 200 in 10 points gives 24. An infinite
        // request takes all the space there is.
        maximum = std::max(available, 24.0F);
        if (!std::isfinite(requested)) requested = maximum;
    } else if (std::isfinite(requested)) {
        maximum = std::max(requested, floor);
    } else {
        requested = maximum = 240.0F;
    }
    // The floor gives way to the maximum: with 50 available, a floor of 80 and a request of 30
    // give 50.
    return std::min(maximum, std::max(requested, std::min(maximum, floor)));
}

gui::Vec2 field_origin(const gui::Ui& ui, gui::Vec2 size) {
    using gui::Direction;
    gui::Vec2 at = ui.cursor();
    const gui::Layout layout = ui.layout();
    const gui::Rect m = ui.max_rect();
    if (layout.direction == Direction::RightToLeft) at.x -= size.x;
    if (layout.direction == Direction::BottomUp) at.y -= size.y;
    // A centred row ignores the cursor's y: a height of 24 between 10 and 50 starts at 18. With an
    // unbounded bottom there is no centre, so the cursor stays in force.
    if (layout.is_horizontal() && layout.cross_align == gui::Align::Center &&
        std::isfinite(m.max.y)) {
        at.y = m.center().y - size.y * 0.5F;
    }
    return at;
}

gui::Color32 field_fill(const ThemeTokens& tokens, bool enabled) {
    if (!enabled) return tokens.surface;
    return tokens.dark ? mix_color(tokens.background, tokens.surface, 0.34F)
                       : tokens.surface_raised;
}

void set_field_frame(gui::Painter& painter, gui::ShapeSlot slot, const FieldFrame& frame) {
    using namespace gui;
    const CornerRadius radius = CornerRadius::same(frame.radius);
    // Room for halo, fill, line and border; a further shape needs a larger array.
    Shape shapes[4];
    std::size_t n = 0;
    if (frame.halo_alpha > 0) {
        const Color32 c = frame.border.to_unmultiplied();
        // Added as int and capped, since a radius of 254 would otherwise wrap to 0 in a byte.
        const auto halo_radius =
            static_cast<std::uint8_t>(std::min(static_cast<int>(frame.radius) + 2, 255));
        shapes[n++] = RectShape{
            frame.rect.expand(1.5F), CornerRadius::same(halo_radius), Color32::transparent(),
            Stroke{3.0F, Color32::from_rgba_unmultiplied(c.r, c.g, c.b, frame.halo_alpha)},
            StrokeKind::Outside};
    }
    shapes[n++] = RectShape{frame.rect, radius, frame.fill, Stroke{}, StrokeKind::Inside};
    if (frame.dark_line) {
        const float r = frame.radius;
        const float y = snap_line_to_pixels(frame.rect.max.y - 0.5F, 1.0F);
        shapes[n++] = LineShape{{frame.rect.min.x + r, y},
                                {frame.rect.max.x - r, y},
                                Stroke{1.0F, Color32::from_rgba_premultiplied(12, 12, 12, 12)}};
    }
    shapes[n++] = RectShape{frame.rect, radius, Color32::transparent(),
                            Stroke{frame.border_width, frame.border}, StrokeKind::Inside};
    painter.set(slot, std::span<const Shape>(shapes, n));
}

void paint_field_placeholder(gui::Painter& painter, gui::Id editor, std::string_view text,
                             const FieldPlaceholder& placeholder) {
    const gui::Rect& room = placeholder.room;
    if (!text.empty() || placeholder.hint.empty() || !room.is_positive()) return;
    // Text being composed is not yet in `text`, so without this check the hint would be drawn
    // along with it.
    if (!gui::ime_preedit(painter.ctx(), editor).empty()) return;
    const gui::Galley g = painter.ctx().layout(placeholder.hint, placeholder.font,
                                               gui::TextWrap::Elide, room.width());
    gui::Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(room));
    clipped.galley({room.min.x, room.center().y - 0.5F * g.size.y}, g, placeholder.color);
}

}  // namespace ondrel::ecomp
