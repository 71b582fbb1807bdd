/*
 * Paints one piece of text at an anchor point while keeping it inside the horizontal bounds: it is
 * first cut to the room, then shifted sideways. The vertical position follows the anchor alone.
 */
#include "placed_text.hpp"

#include <algorithm>

#include "ondrel/gui/context.hpp"

namespace ondrel::analysis {
namespace {

float placed(gui::Align align, float at, float size) {
    if (align == gui::Align::Min) return at;
    return align == gui::Align::Center ? at - size * 0.5F : at - size;
}

}  // namespace

gui::Rect paint_text_within(gui::Painter& painter, gui::Vec2 pos, gui::Align2 anchor,
                            std::string_view text, const gui::FontId& font, gui::Color32 colour,
                            gui::Rect bounds) {
    const float room = std::max(bounds.width(), 0.0F);
    const gui::Galley galley = painter.ctx().layout(text, font, gui::TextWrap::Elide, room);
    float x = placed(anchor.x, pos.x, galley.size.x);
    // For bounds from 4 to 56, a 50-point text anchored left at 10 would end at 60, so it moves
    // back to 6. The left bound is applied last and wins if the two conflict.
    x = std::max(std::min(x, bounds.max.x - galley.size.x), bounds.min.x);
    const gui::Vec2 min{x, placed(anchor.y, pos.y, galley.size.y)};
    painter.galley(min, galley, colour);
    return gui::Rect::from_min_size(min, galley.size);
}

}  // namespace ondrel::analysis
