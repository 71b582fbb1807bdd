/*
 * Draws a bordered panel around a body whose size is known only after it has run. A shape slot is
 * reserved first, the body then lays itself out in a child Ui, and its measured rectangle, grown
 * by margin and border, fills the slot and is allocated in the parent.
 */
#include "frame.hpp"

#include <algorithm>
#include <vector>

#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::ecomp {

namespace {

// Margin plus the border line on each side.
gui::Vec2 inset_of(gui::Vec2 margin) {
    return {margin.x + 1.0F, margin.y + 1.0F};
}

}  // namespace

// Never negative: 200 available with a margin of 12 leaves 174, and a margin too wide leaves 0.
float frame_inner_available(const gui::Ui& ui, gui::Vec2 margin) {
    return std::max(ui.available_width() - 2.0F * inset_of(margin).x, 0.0F);
}

gui::Response show_frame(gui::Ui& ui, const FrameLook& look, const FrameSize& size,
                         gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    const gui::ShapeSlot slot = painter.add_placeholder();
    const gui::Vec2 inset = inset_of(look.margin);
    const gui::Vec2 available = ui.available_size();
    const float inner_height = std::max(available.y - 2.0F * inset.y, 0.0F);
    const float inner_width = frame_inner_available(ui, look.margin);
    const float width = size.content_width.value_or(inner_width);
    // Right-to-left parents place the frame against their cursor.
    float left = ui.cursor().x;
    if (ui.layout().direction == gui::Direction::RightToLeft) left -= width + 2.0F * inset.x;
    const gui::Vec2 origin{left + inset.x, ui.cursor().y + inset.y};

    gui::UiBuilder builder;
    builder.max_rect = gui::Rect::from_min_size(origin, {width, inner_height});
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui inner = ui.new_child(std::move(builder));
    const bool fixed = size.content_width.has_value() || size.fill_width;
    // Seeds the child's extent, so that an empty body still yields the fixed width and the minimum
    // height.
    inner.expand_to_include(gui::Rect::from_min_size(
        origin, {fixed ? width : 0.0F, size.min_content_height.value_or(0.0F)}));
    body(inner);
    gui::Rect content = inner.min_rect();
    // A body that overflows a fixed width does not widen the frame.
    if (fixed) content.max.x = content.min.x + width;
    const gui::Rect outer{content.min - inset, content.max + inset};

    std::vector<gui::Shape> shapes;
    if (look.shadow) shapes.emplace_back(gui::ShadowShape{outer, look.radius, *look.shadow});
    shapes.emplace_back(gui::RectShape{outer, look.radius, look.fill,
                                       gui::Stroke{1.0F, look.border}, gui::StrokeKind::Inside});
    // Only painting is skipped when out of view; the space is still allocated, so the parent's
    // layout does not shift.
    if (ui.is_rect_visible(outer)) painter.set(slot, shapes);
    return ui.allocate_rect(outer, gui::Sense::hover());
}

}  // namespace ondrel::ecomp
