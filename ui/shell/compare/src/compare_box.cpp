#include "compare_box.hpp"

#include <algorithm>
#include <array>

#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::compare {

gui::Rect show_box(gui::Ui& ui, const BoxLook& look, std::optional<gui::Vec2> content,
                   float spacing, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    // The fill goes beneath the body, which is laid out first.
    const gui::ShapeSlot slot = painter.add_placeholder();
    const gui::Margin& m = look.margin;
    const gui::Vec2 origin{ui.cursor().x + m.left, ui.cursor().y + m.top};
    const float free_width = std::max(ui.available_width() - m.left - m.right, 0.0F);
    const gui::Vec2 size =
        content.value_or(gui::Vec2{free_width, std::max(ui.available_size().y, 0.0F)});

    gui::UiBuilder builder;
    builder.max_rect = gui::Rect::from_min_size(origin, size);
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    if (content) {
        builder.clip_rect = gui::Rect{{origin.x - m.left, origin.y - m.top},
                                      {origin.x + size.x + m.right, origin.y + size.y + m.bottom}};
    }
    gui::Ui inner = ui.new_child(std::move(builder));
    inner.set_item_spacing({ui.item_spacing().x, spacing});
    inner.expand_to_include(gui::Rect::from_min_size(origin, {size.x, content ? size.y : 0.0F}));
    body(inner);
    gui::Rect used = inner.min_rect();
    if (content) used = gui::Rect::from_min_size(origin, size);
    used.max.x = std::max(used.max.x, origin.x + size.x);
    const gui::Rect outer{{used.min.x - m.left, used.min.y - m.top},
                          {used.max.x + m.right, used.max.y + m.bottom}};
    const std::array<gui::Shape, 1> shapes{
        gui::RectShape{outer, gui::CornerRadius::same(look.radius), look.fill,
                       gui::Stroke{1.0F, look.border}, gui::StrokeKind::Inside}};
    if (ui.is_rect_visible(outer)) painter.set(slot, shapes);
    (void)ui.allocate_rect(outer, gui::Sense::hover());
    return outer;
}

void paint_accent_bar(gui::Ui& ui, gui::Rect box, gui::Color32 colour) {
    const gui::Rect bar{{box.min.x, box.min.y + 2.0F}, {box.min.x + 3.5F, box.max.y - 2.0F}};
    ui.painter().rect_filled(bar, gui::CornerRadius::same(2), colour);
}

}  // namespace ondrel::compare
