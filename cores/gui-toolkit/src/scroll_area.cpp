/*
 * Shows content that may be larger than its space through a viewport with vertical and horizontal
 * bars. A call works out which bars are needed, starts from the stored offset, applies sticking,
 * forcing, wheel and bar drags, and clamps the result. Only then is the content laid out, so input
 * takes effect in the same pass. The bars are painted after the content, and the offsets are
 * stored in temporary memory under the area's id for the next call.
 */
#include "ondrel/gui/scroll_area.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::gui {

namespace {

struct ScrollState {
    float offset = 0.0F;
    // Lets stick_to_end follow content that grows after this was stored.
    bool at_end = false;
    float offset_x = 0.0F;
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

// One bar's place and scroll along its axis.
struct Bar {
    Rect rect;  // along the area's right edge, or its bottom edge when horizontal
    bool horizontal = false;
    float offset = 0.0F;
    float max_offset = 0.0F;
    float length = 0.0F;  // of the visible content along the axis
    float content = 0.0F;
};

void paint_bar(const Ui& ui, const Bar& b, const Response& response, bool over_area) {
    const Style& style = ui.style();
    const ScrollStyle& s = style.spacing.scroll;
    const bool on_bar = response.hovered || response.dragged;
    const BarOpacity opacity = bar_opacity(s, over_area, on_bar);
    // A floating bar is thin while the pointer is off both the bar and the area.
    const float width = s.floating && !on_bar && !over_area ? s.floating_width : s.bar_width;
    // A thin floating bar keeps to the area's edge.
    const Rect track = b.horizontal ? Rect{{b.rect.min.x, b.rect.max.y - width}, b.rect.max}
                                    : Rect{{b.rect.max.x - width, b.rect.min.y}, b.rect.max};
    const WidgetVisuals& visuals = response.dragged   ? style.visuals.widgets.active
                                   : response.hovered ? style.visuals.widgets.hovered
                                                      : style.visuals.widgets.inactive;
    const Color32 handle_colour = s.foreground_color ? visuals.fg_stroke.color : visuals.bg_fill;
    const auto radius = CornerRadius::same(static_cast<std::uint8_t>(width / 2.0F));
    Painter painter = ui.painter();
    painter.rect_filled(track, radius,
                        style.visuals.extreme_bg_color.gamma_multiply(opacity.track));
    // The handle takes the share of the track that the view takes of the content. A view of 200
    // over content of 800 gives a handle of 50, if the minimum length allows it; at offset 300 of
    // 600 it starts at (200 - 50) * 0.5 = 75.
    const float handle = b.content > 0.0F ? std::clamp(b.length * b.length / b.content,
                                                       s.handle_min_length, b.length)
                                          : b.length;
    const float start =
        b.max_offset > 0.0F ? (b.length - handle) * (b.offset / b.max_offset) : 0.0F;
    const Rect handle_rect =
        b.horizontal
            ? Rect{{track.min.x + start, track.min.y}, {track.min.x + start + handle, track.max.y}}
            : Rect{{track.min.x, track.min.y + start}, {track.max.x, track.min.y + start + handle}};
    painter.rect_filled(handle_rect, radius, handle_colour.gamma_multiply(opacity.handle));
}

// Which bars the area needs: each takes a gutter, which can make the other
// one needed.
struct Bars {
    bool vertical = false;
    bool horizontal = false;
    float view_width = 0.0F;
    float view_height = 0.0F;
};

Bars bars_for(const ScrollAreaOptions& o, Vec2 outer, float gutter) {
    Bars b;
    // Besides answering, fits() sets the view size for the current choice of bars, so it has to
    // run again after the flags change. That is why the last call's answer is dropped.
    const auto fits = [&] {
        b.view_width = outer.x - (b.vertical ? gutter : 0.0F);
        b.view_height = std::max(outer.y - (b.horizontal ? gutter : 0.0F), 0.0F);
        return o.content_height <= b.view_height &&
               (o.content_width <= 0.0F || o.content_width <= b.view_width);
    };
    b.vertical = o.always_show_bar || !o.no_gutter_when_fits;
    // The second round catches a bar made necessary by the other. In 100 by 100 with a gutter of
    // 10 and no bar at first, content 120 wide and 95 high needs the horizontal bar; that leaves a
    // height of 90, so the next round adds the vertical one.
    for (int pass = 0; pass < 2 && !fits(); ++pass) {
        b.vertical = b.vertical || o.content_height > b.view_height;
        b.horizontal =
            o.content_width > 0.0F && o.content_width > outer.x - (b.vertical ? gutter : 0.0F);
    }
    (void)fits();
    return b;
}

}  // namespace

// The area here is the id that show_scroll_area makes from the Ui's id and options.id, not
// options.id alone.
Id scroll_bar_id(Id area) {
    return area.with("vertical-bar");
}

Id horizontal_scroll_bar_id(Id area) {
    return area.with("horizontal-bar");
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
    // min_height wins over max_height and the available space, but shrinking comes after it, so
    // short content can take less than min_height.
    if (options.shrink_to_content) height = std::min(height, options.content_height);
    height = std::max(height, 0.0F);
    const Rect outer = ui.allocate_space({ui.available_width(), height});

    // The bar sits inside the outer margin; a floating one over the content.
    const Bars bars = bars_for(options, outer.size(), scroll_bar_gutter(scroll));
    const Rect viewport = Rect::from_min_size(outer.min, {bars.view_width, bars.view_height});
    const float max_offset = std::max(options.content_height - viewport.height(), 0.0F);
    const float max_offset_x =
        bars.horizontal ? std::max(options.content_width - viewport.width(), 0.0F) : 0.0F;
    const ScrollState stored = ui.ctx().get_temp<ScrollState>(id).value_or(ScrollState{});
    float offset = stored.offset;
    float offset_x = stored.offset_x;
    // at_end was judged against the earlier content while max_offset is for the present one, so
    // the view follows what was added. A forced offset overrides this, yet the wheel and drags
    // below still move it.
    if (options.stick_to_end && stored.at_end) offset = max_offset;
    if (options.forced_offset) offset = *options.forced_offset;

    InputFrame& input = ui.ctx().input();
    const auto pos = input.pointer_pos();
    // A popup or dialog drawn later over the area keeps the wheel for itself.
    const auto top_layer = pos ? ui.ctx().layer_at(*pos) : std::nullopt;
    const bool over = pos && outer.contains(*pos) && ui.clip_rect().contains(*pos) &&
                      (!top_layer || *top_layer == ui.layer());
    if (over && bars.horizontal) {
        // Shift turns the wheel sideways, as across the desktop.
        Vec2 wheel = input.pending_scroll();
        if (input.modifiers().shift && wheel.x == 0.0F) wheel = {wheel.y, 0.0F};
        if (wheel.x != 0.0F) {
            offset_x -= wheel.x;
            // With shift held the vertical part is cleared as well; otherwise the block below
            // would use the same turn of the wheel again to scroll vertically.
            input.set_pending_scroll(
                {0.0F, input.modifiers().shift ? 0.0F : input.pending_scroll().y});
        }
    }
    if (over && input.pending_scroll().y != 0.0F) {
        offset -= input.pending_scroll().y;
        input.set_pending_scroll({input.pending_scroll().x, 0.0F});
    }

    const float bar_right = outer.max.x - scroll.bar_outer_margin;
    const float bar_bottom = outer.max.y - scroll.bar_outer_margin;
    const Rect v_bar{{bar_right - scroll.bar_width, outer.min.y}, {bar_right, viewport.max.y}};
    const Rect h_bar{{outer.min.x, bar_bottom - scroll.bar_width}, {viewport.max.x, bar_bottom}};
    // The hit area reaches to the outer edge and takes in the whole gutter, or the bar itself
    // where it floats over the viewport.
    const Rect v_hit{{std::min(v_bar.min.x, viewport.max.x), outer.min.y},
                     {outer.max.x, viewport.max.y}};
    const Rect h_hit{{outer.min.x, std::min(h_bar.min.y, viewport.max.y)},
                     {viewport.max.x, outer.max.y}};
    const Sense drag{false, true, false};
    const Response v_response =
        bars.vertical ? ui.interact(v_hit, scroll_bar_id(id), drag) : Response{};
    const Response h_response =
        bars.horizontal ? ui.interact(h_hit, horizontal_scroll_bar_id(id), drag) : Response{};
    if (v_response.dragged && viewport.height() > 0.0F) {
        // A point on the track stands for content height / view height points of content: with 800
        // in a view of 200, dragging by 3 scrolls by 12.
        offset += v_response.drag_delta.y * options.content_height / viewport.height();
    }
    if (h_response.dragged && viewport.width() > 0.0F) {
        offset_x += h_response.drag_delta.x * options.content_width / viewport.width();
    }
    // std::clamp would let a NaN through, so this check has to come before it.
    if (!std::isfinite(offset)) offset = 0.0F;
    if (!std::isfinite(offset_x)) offset_x = 0.0F;
    offset = std::clamp(offset, 0.0F, max_offset);
    offset_x = std::clamp(offset_x, 0.0F, max_offset_x);

    const float content_width = std::max(options.content_width, viewport.width());
    UiBuilder builder;
    builder.id_salt = Id().with("content");
    // Moving the content's origin back by the offset is what scrolls it; the clip hides what falls
    // outside the viewport.
    builder.max_rect = Rect::from_min_size(viewport.min - Vec2{offset_x, offset},
                                           {content_width, options.content_height});
    builder.clip_rect = viewport;
    builder.kind = UiKind::ScrollArea;
    Ui inner = ui.new_child(std::move(builder));
    // The body gets the visible part in content coordinates, from which it can tell what needs
    // drawing.
    content(inner, Rect::from_min_size({offset_x, offset}, viewport.size()));

    if ((max_offset > 0.0F || options.always_show_bar) && ui.is_rect_visible(v_bar)) {
        paint_bar(ui, {v_bar, false, offset, max_offset, viewport.height(), options.content_height},
                  v_response, over);
    }
    if (max_offset_x > 0.0F && ui.is_rect_visible(h_bar)) {
        paint_bar(ui,
                  {h_bar, true, offset_x, max_offset_x, viewport.width(), options.content_width},
                  h_response, over);
    }
    // Half a point of slack still counts as the end. So does content that fits, since 0 >= -0.5,
    // and a sticking area therefore follows from the moment its content overflows.
    ui.ctx().insert_temp(id, ScrollState{offset, offset >= max_offset - 0.5F, offset_x});
    return {offset, max_offset, offset_x, max_offset_x, viewport};
}

}  // namespace ondrel::gui
