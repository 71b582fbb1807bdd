/*
 * Derives a thin rounded bar from a finished box's rectangle and fills it through the ui's
 * painter.
 */
#include "compare_box.hpp"

#include "ondrel/gui/painter.hpp"

namespace ondrel::compare {

void paint_accent_bar(gui::Ui& ui, gui::Rect box, gui::Color32 colour) {
    const gui::Rect bar{{box.min.x, box.min.y + 2.0F}, {box.min.x + 3.5F, box.max.y - 2.0F}};
    ui.painter().rect_filled(bar, gui::CornerRadius::same(2), colour);
}

}  // namespace ondrel::compare
