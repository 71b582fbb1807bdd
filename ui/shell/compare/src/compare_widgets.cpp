/*
 * Places content in child areas whose rectangles are computed from the parent's cursor, size and
 * direction. The caller's body draws into the child and is called before the helper returns.
 * show_split_row needs two children over the same strip, so it creates them itself and then claims
 * the strip from the parent once.
 */
#include "compare_widgets.hpp"

#include <algorithm>

namespace ondrel::compare {

void show_row(gui::Ui& ui, float gap, float height, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder builder;
    builder.max_rect = gui::Rect{ui.cursor(), {ui.max_rect().max.x, ui.cursor().y + height}};
    builder.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(builder), [&](gui::Ui& row) {
        row.set_item_spacing({gap, row.item_spacing().y});
        body(row);
    });
}

void show_area(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Vec2 at = ui.cursor();
    // In a right-to-left parent the cursor marks the right edge of the next item, so the area
    // starts one width further left.
    if (ui.layout().direction == gui::Direction::RightToLeft) at.x -= size.x;
    const gui::Rect rect = gui::Rect::from_min_size(at, size);
    gui::UiBuilder builder;
    builder.max_rect = rect;
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    (void)ui.child(std::move(builder), [&](gui::Ui& area) {
        // Claims the whole size up front, so a short body still takes up the full area.
        area.expand_to_include(rect);
        body(area);
    });
}

void show_split_row(gui::Ui& ui, float height, float gap, gui::FunctionRef<void(gui::Ui&)> left,
                    gui::FunctionRef<void(gui::Ui&)> right) {
    // The width is held at 0 or more, as a crowded parent could report a negative one.
    const gui::Rect row =
        gui::Rect::from_min_size(ui.cursor(), {std::max(ui.available_width(), 0.0F), height});
    gui::UiBuilder rb;
    rb.max_rect = row;
    rb.layout = gui::Layout::right_to_left(gui::Align::Center);
    gui::Ui right_ui = ui.new_child(std::move(rb));
    right_ui.set_item_spacing({gap, right_ui.item_spacing().y});
    right(right_ui);
    // The left part's limit depends on what the right part used. In a row from 0 to 300 with gap
    // 6, a right part starting at 220 leaves the left 0 to 214; an empty right part leaves all
    // 300. The lower bound row.min.x keeps the left rectangle from turning inside out when the
    // right part fills the row.
    const gui::Rect taken = right_ui.min_rect();
    const float right_edge =
        taken.width() > 0.0F ? std::max(taken.min.x - gap, row.min.x) : row.max.x;

    gui::UiBuilder lb;
    lb.max_rect = gui::Rect{row.min, {right_edge, row.max.y}};
    lb.layout = gui::Layout::left_to_right(gui::Align::Center);
    gui::Ui left_ui = ui.new_child(std::move(lb));
    left(left_ui);
    (void)ui.allocate_rect(row, gui::Sense::hover());
}

}  // namespace ondrel::compare
