/*
 * Draws a body inside margins with an optional fill and border, and reports the outer rect it took
 * up. The size is decided in two steps: a tentative inner rect before the body runs, then a final
 * one from what the body used. A set height stays fixed and clips, while an unset one follows the
 * content.
 */
#include <algorithm>
#include <span>

#include "ondrel/ecomp/layout.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::ecomp {

BoxSize box_size_around(gui::Vec2 content, const gui::Margin& margin) {
    return {content.x + margin.left + margin.right, content.y + margin.top + margin.bottom};
}

gui::Rect show_box(gui::Ui& ui, const BoxLook& look, const BoxSize& size,
                   gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    // The fill goes beneath the body, which is laid out first.
    const gui::ShapeSlot slot = painter.add_placeholder();
    const gui::Margin& m = look.margin;
    const gui::Vec2 origin = ui.cursor();
    const gui::Vec2 available = ui.available_size();
    // The floor keeps the inner width from going negative: with margins of 8 on both sides and a
    // width of 10, the box is 16 wide and the body gets 0.
    const float outer_width = std::max(size.width.value_or(available.x), m.left + m.right);
    const float inner_width = outer_width - m.left - m.right;
    const float inner_height = std::max(size.height.value_or(available.y) - m.top - m.bottom, 0.0F);
    const gui::Rect inner_rect = gui::Rect::from_min_size({origin.x + m.left, origin.y + m.top},
                                                          {inner_width, inner_height});

    gui::UiBuilder builder;
    builder.max_rect = inner_rect;
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    if (size.height) {
        builder.clip_rect = gui::Rect{{inner_rect.min.x - m.left, inner_rect.min.y - m.top},
                                      {inner_rect.max.x + m.right, inner_rect.max.y + m.bottom}};
    }
    gui::Ui inner = ui.new_child(std::move(builder));
    // Makes a narrow or empty body still count as full width, without adding height.
    inner.expand_to_include(gui::Rect::from_min_size(inner_rect.min, {inner_width, 0.0F}));
    body(inner);
    gui::Rect content = inner.min_rect();
    content.max.x = std::max(content.max.x, inner_rect.max.x);
    // A fixed height overrides the measured bottom edge, so neither a short nor a tall body moves
    // it.
    if (size.height) content.max.y = inner_rect.max.y;
    const gui::Rect outer{{content.min.x - m.left, content.min.y - m.top},
                          {content.max.x + m.right, content.max.y + m.bottom}};
    if ((look.fill || look.border) && ui.is_rect_visible(outer)) {
        const gui::Shape shape = gui::RectShape{
            outer, gui::CornerRadius::same(look.radius), look.fill.value_or(gui::Color32{}),
            look.border ? gui::Stroke{1.0F, *look.border} : gui::Stroke{}, gui::StrokeKind::Inside};
        painter.set(slot, std::span<const gui::Shape>(&shape, 1));
    }
    (void)ui.allocate_rect(outer, gui::Sense::hover());
    // The body ran in a detached child, so the allocation above is what reserves the box's space
    // in the parent.
    return outer;
}

}  // namespace ondrel::ecomp
