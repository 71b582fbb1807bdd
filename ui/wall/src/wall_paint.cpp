#include "wall_paint.hpp"

#include <utility>

#include "wall_geometry.hpp"

namespace ondrel::wall {

void paint_viewfinder_marks(gui::Painter& painter, gui::Rect rect, gui::Color32 colour) {
    for (const MarkSegment& mark : viewfinder_marks(rect)) {
        painter.line_segment(mark.a, mark.b, gui::Stroke{mark.width, colour});
    }
}

gui::Ui child_in(gui::Ui& ui, gui::Rect rect, gui::Layout layout, std::string_view salt) {
    return child_in(ui, rect, layout, gui::Id().with(salt));
}

gui::Ui child_in(gui::Ui& ui, gui::Rect rect, gui::Layout layout, gui::Id salt) {
    gui::UiBuilder b;
    b.id_salt = salt;
    b.max_rect = rect;
    b.clip_rect = rect;
    b.layout = layout;
    return ui.new_child(std::move(b));
}

}  // namespace ondrel::wall
