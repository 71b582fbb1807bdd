#include "ondrel/gui/scroll_area.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::gui {

namespace {

struct ScrollState {
    float offset = 0.0F;
    bool at_end = false;
};

// How strongly a bar shows: dormant with the pointer away, active with it over
// the area, interacting on the bar itself. A solid bar always shows fully.
struct BarOpacity {
    float track = 1.0F;
    float handle = 1.0F;
};

BarOpacity bar_opacity(const ScrollStyle& s, bool over_area, bool on_bar) {
    if (!s.floating) return {};
    if (on_bar) return {s.interact_background_opacity, s.interact_handle_opacity};
    if (over_area) return {s.active_background_opacity, s.active_handle_opacity};
    return {s.dormant_background_opacity, s.dormant_handle_opacity};
}

void paint_bar(const Ui& ui, Rect bar, float offset, float max_offset, float height,
               float content_height, const Response& response, bool over_area) {
    const Style& style = ui.style();
    const ScrollStyle& s = style.spacing.scroll;
    const bool on_bar = response.hovered || response.dragged;
    const BarOpacity opacity = bar_opacity(s, over_area, on_bar);
    const float width = s.floating && !on_bar && !over_area ? s.floating_width : s.bar_width;
    const Rect track{{bar.max.x - width, bar.min.y}, bar.max};
    const WidgetVisuals& visuals = response.dragged   ? style.visuals.widgets.active
                                   : response.hovered ? style.visuals.widgets.hovered
                                                      : style.visuals.widgets.inactive;
    const Color32 handle_colour = s.foreground_color ? visuals.fg_stroke.color : visuals.bg_fill;
    const auto radius = CornerRadius::same(static_cast<std::uint8_t>(width / 2.0F));
    Painter painter = ui.painter();
    painter.rect_filled(track, radius,
                        style.visuals.extreme_bg_color.gamma_multiply(opacity.track));
    const float handle_h = content_height > 0.0F ? std::clamp(height * height / content_height,
                                                              s.handle_min_length, height)
                                                 : height;
    const float y =
        track.min.y + (max_offset > 0.0F ? (height - handle_h) * (offset / max_offset) : 0.0F);
    painter.rect_filled(Rect{{track.min.x, y}, {track.max.x, y + handle_h}}, radius,
                        handle_colour.gamma_multiply(opacity.handle));
}

}  // namespace

Id scroll_bar_id(Id area) {
    return area.with("vertical-bar");
}

float scroll_bar_gutter(const ScrollStyle& scroll) {
    return scroll.floating ? scroll.floating_allocated_width
                           : scroll.bar_inner_margin + scroll.bar_width + scroll.bar_outer_margin;
}

ScrollAreaOutput show_scroll_area(Ui& ui, const ScrollAreaOptions& options,
                                  FunctionRef<void(Ui&, Rect)> content) {
    const Id id = ui.id().with(options.id);
    const ScrollStyle& scroll = ui.style().spacing.scroll;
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
    // A popup or dialog drawn later over the area keeps the wheel for itself.
    const auto top_layer = pos ? ui.ctx().layer_at(*pos) : std::nullopt;
    const bool over = pos && outer.contains(*pos) && ui.clip_rect().contains(*pos) &&
                      (!top_layer || *top_layer == ui.layer());
    if (over && input.pending_scroll().y != 0.0F) {
        offset -= input.pending_scroll().y;
        input.set_pending_scroll({input.pending_scroll().x, 0.0F});
    }

    // The bar sits inside the outer margin; a floating one over the content.
    const bool no_bar =
        options.no_gutter_when_fits && max_offset <= 0.0F && !options.always_show_bar;
    const float gutter = no_bar ? 0.0F : scroll_bar_gutter(scroll);
    const float bar_right = outer.max.x - scroll.bar_outer_margin;
    const Rect bar{{bar_right - scroll.bar_width, outer.min.y}, {bar_right, outer.max.y}};
    const Rect hit{{std::min(bar.min.x, outer.max.x - gutter), outer.min.y}, outer.max};
    const Response response =
        no_bar ? Response{} : ui.interact(hit, scroll_bar_id(id), Sense{false, true, false});
    if (response.dragged && height > 0.0F) {
        offset += response.drag_delta.y * options.content_height / height;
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

    if ((max_offset > 0.0F || options.always_show_bar) && ui.is_rect_visible(bar)) {
        paint_bar(ui, bar, offset, max_offset, height, options.content_height, response, over);
    }
    ui.ctx().insert_temp(id, ScrollState{offset, offset >= max_offset - 0.5F});
    return {offset, max_offset, viewport};
}

}  // namespace ondrel::gui
