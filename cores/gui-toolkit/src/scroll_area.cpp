#include "ondrel/gui/scroll_area.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::gui {

namespace {

struct ScrollState {
    float offset = 0.0F;
    bool at_end = false;
};

}  // namespace

Id scroll_bar_id(Id area) {
    return area.with("vertical-bar");
}

ScrollAreaOutput show_scroll_area(Ui& ui, const ScrollAreaOptions& options,
                                  FunctionRef<void(Ui&, Rect)> content) {
    const Id id = ui.id().with(options.id);
    const float available = ui.available_size().y;
    float height = std::max(std::min(options.max_height, available), options.min_height);
    if (options.shrink_to_content) height = std::min(height, options.content_height);
    height = std::max(height, 0.0F);
    const Rect outer = ui.allocate_space({ui.available_width(), height});
    const float max_offset = std::max(options.content_height - height, 0.0F);
    const ScrollState stored = ui.ctx().get_temp<ScrollState>(id).value_or(ScrollState{});
    float offset = stored.offset;
    if (options.stick_to_end && stored.at_end) offset = max_offset;
    if (options.forced_offset) offset = *options.forced_offset;

    InputFrame& input = ui.ctx().input();
    const auto pos = input.pointer_pos();
    if (pos && outer.contains(*pos) && ui.clip_rect().contains(*pos) &&
        input.pending_scroll().y != 0.0F) {
        offset -= input.pending_scroll().y;
        input.set_pending_scroll({input.pending_scroll().x, 0.0F});
    }

    const float gutter = options.bar_width + options.bar_margin;
    const Rect track{{outer.max.x - gutter, outer.min.y}, outer.max};
    const Response bar = ui.interact(track, scroll_bar_id(id), Sense{false, true, false});
    if (bar.dragged && height > 0.0F) {
        offset += bar.drag_delta.y * options.content_height / height;
    }
    if (!std::isfinite(offset)) offset = 0.0F;
    offset = std::clamp(offset, 0.0F, max_offset);

    const Rect viewport{outer.min, {outer.max.x - gutter, outer.max.y}};
    UiBuilder builder;
    builder.id_salt = Id().with("content");
    builder.max_rect = Rect{{viewport.min.x, viewport.min.y - offset},
                            {viewport.max.x, viewport.min.y - offset + options.content_height}};
    builder.clip_rect = viewport;
    builder.kind = UiKind::ScrollArea;
    Ui inner = ui.new_child(std::move(builder));
    content(inner, Rect{{0.0F, offset}, {viewport.width(), offset + height}});

    if (max_offset > 0.0F && ui.is_rect_visible(track)) {
        const Style& style = ui.style();
        const float handle_h = std::max(height * height / options.content_height, 12.0F);
        const float y = outer.min.y + (height - handle_h) * (offset / max_offset);
        const Rect handle{{track.min.x + 3.0F, y},
                          {track.min.x + 3.0F + options.bar_width, y + handle_h}};
        ui.painter().rect_filled(handle, CornerRadius::same(4),
                                 bar.dragged ? style.visuals.widgets.active.bg_fill
                                             : style.visuals.widgets.inactive.bg_fill);
    }
    ui.ctx().insert_temp(id, ScrollState{offset, offset >= max_offset - 0.5F});
    return {offset, max_offset, viewport};
}

}  // namespace ondrel::gui
