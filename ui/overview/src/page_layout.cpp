/*
 * Builds the page's shared card options and its fixed-width columns.
 */
#include "page_layout.hpp"

#include <utility>

namespace ondrel::overview {

ecomp::CardOptions page_card(std::optional<float> min_height) {
    ecomp::CardOptions o;
    o.bordered = true;
    o.size = ecomp::CardSize::Compact;
    o.corner_radius = 10;
    if (min_height) o = o.with_min_height(*min_height);
    return o;
}

void show_column(gui::Ui& row, float width, float height, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder b;
    b.max_rect = gui::Rect::from_min_size(row.cursor(), {width, height});
    b.layout = gui::Layout::top_down(gui::Align::Min);
    (void)row.child(std::move(b), [&](gui::Ui& column) {
        // A strip of full width and no height makes the column claim its width before the body
        // runs, so narrow content cannot pull the next column closer.
        column.expand_to_include(gui::Rect::from_min_size(column.max_rect().min, {width, 0.0F}));
        body(column);
    });
}

}  // namespace ondrel::overview
