/*
 * Shows popups, menus and submenus as framed foreground areas. show_popup first settles whether a
 * press outside or Escape closes the popup, then marks the menu as shown, runs the body, and
 * handles closing on a click afterwards. show_submenu decides from the parent menu's open item and
 * the pointer. Both draw through show_framed_area. What has to last between passes lies in the
 * context's temporary memory, with pass numbers telling whether it is still current.
 */
#include "ondrel/gui/popup.hpp"

#include <algorithm>
#include <variant>

#include "context_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {
namespace {

struct MenuMemory {
    Id open_item;
    std::uint64_t shown_pass = 0;
};

Id menu_memory_id(Id menu) {
    return menu.with("toolkit-menu");
}

Id kept_through_click_id() {
    return Id::from_text("toolkit-popup-kept-through-click");
}

const AreaRecord* last_frame_area(const Context::State& s, Id id) {
    const AreaRecord* last = nullptr;
    for (const auto& area : s.prev_areas) {
        if (area.layer.id == id) last = &area;
    }
    return last;
}

bool any_release(const Context::State& s) {
    return std::any_of(s.actions.begin(), s.actions.end(),
                       [](const PointerAction& a) { return !a.pressed; });
}

// Paints the frame around what the body used; a measuring pass leaves no
// paint and nothing to hit.
void show_framed_area(Ui& ui, Id id, Vec2 pos, float width, bool hide,
                      const std::shared_ptr<const Style>& look, FunctionRef<void(Ui&)> body) {
    Context& ctx = ui.ctx();
    auto& s = ctx.state();
    // Asked before the area is shown, so that nothing show_area records can change the answer.
    const bool measuring = hide && is_measuring_pass(ctx, id);
    const auto style_ptr = look ? look : ui.style_ptr();
    const Style& style = *style_ptr;
    const Margin margin = style.spacing.menu_margin;
    AreaOptions area;
    area.id = id;
    area.order = Order::Foreground;
    area.pos = pos;
    ctx.show_area(area, [&](Ui& a) {
        a.set_style(style_ptr);
        a.stack_mut().kind = UiKind::Popup;
        // As a Popup entry linked to its opener, this does not end the stack walk in the Ui form
        // of is_measuring_pass, so a popup opened inside a modal that is being measured still
        // finds the modal's tag.
        a.stack_mut().parent = &ui.stack();
        Painter p = a.painter();
        // The frame lies under the content, but its height is known only after the body has run,
        // hence the placeholder.
        const ShapeSlot frame = p.add_placeholder();
        UiBuilder inner;
        // At x 100 with a width of 200 and side margins of 6, the content spans 106 to 294 and the
        // frame 100 to 300.
        inner.max_rect = Rect{{pos.x + margin.left, pos.y + margin.top},
                              {pos.x + width - margin.right, a.max_rect().max.y}};
        inner.layout = Layout{Direction::TopDown, Align::Min, true};
        const Response content = a.child(std::move(inner), body);
        const Rect outer{pos, {pos.x + width, content.rect.max.y + margin.bottom}};
        a.expand_to_include(outer);
        const auto& v = style.visuals;
        const Shape shapes[] = {ShadowShape{outer, v.menu_corner_radius, v.popup_shadow},
                                RectShape{outer, v.menu_corner_radius, v.window_fill,
                                          v.window_stroke, StrokeKind::Inside}};
        p.set(frame, shapes);
    });
    if (measuring) {
        // Shown by the next frame, which is asked for now.
        ctx.request_repaint();
        const LayerId layer{Order::Foreground, id};
        s.shapes.layer(layer).shapes.clear();
        std::erase_if(s.widgets, [&](const WidgetRecord& w) { return w.layer == layer; });
    }
}

}  // namespace

void keep_popup_through_click(Context& ctx) {
    // Storing the pass number makes the request lapse by itself: it counts for popups shown in the
    // same pass and needs no reset.
    ctx.insert_temp<std::uint64_t>(kept_through_click_id(), ctx.cumulative_pass_nr());
}

bool is_measuring_pass(const Context& ctx, Id area) {
    return !ctx.remembered_area(area).has_value();
}

bool show_popup(Ui& ui, const PopupOptions& o, FunctionRef<void(Ui&)> body) {
    Context& ctx = ui.ctx();
    auto& s = ctx.state();
    const bool open = ctx.is_popup_open(o.id);
    if (!open && !o.force_show) return false;
    bool close_after = false;
    if (open) {
        if (o.close == PopupCloseBehavior::CloseOnClickOutside) {
            const AreaRecord* last = last_frame_area(s, o.id);
            for (const auto& action : s.actions) {
                // A press on the anchor does not count as outside. With no area record from the
                // last frame, a press anywhere else closes the popup.
                if (!action.pressed || o.anchor.contains(action.pos)) continue;
                if (last == nullptr || !last->rect.contains(action.pos)) {
                    ctx.close_popup(o.id);
                    return false;
                }
            }
        }
        if (o.close_on_escape && ctx.input().consume_key(Modifiers::none(), Key::Escape)) {
            ctx.close_popup(o.id);
            return false;
        }
        // The rows see the click before the popup goes.
        close_after = o.close == PopupCloseBehavior::CloseOnClick && any_release(s);
        s.popup_seen = true;
    }
    // Marked before the body runs, so that a menu reappearing after a gap does not show a stale
    // open item.
    mark_menu_shown(ctx, o.id);
    show_framed_area(ui, o.id, o.pos, o.width, o.hide_measuring_pass, o.style, body);
    // Read after the body, which may itself have asked for the popup to stay.
    const bool kept = ctx.get_temp<std::uint64_t>(kept_through_click_id()) ==
                      std::optional<std::uint64_t>(ctx.cumulative_pass_nr());
    if (close_after && !kept) ctx.close_popup(o.id);
    return true;
}

bool Ui::popup_below(Id popup_id, const Response& anchor, float width,
                     FunctionRef<void(Ui&)> body) {
    PopupOptions o;
    o.id = popup_id;
    // Under the anchor, moved left as far as needed to stay on the screen.
    const float room = ctx().input().screen_size().x - width;
    // The left edge wins when the popup is wider than the screen: on 200 points a width of 300
    // gives a room of -100, and x becomes 0.
    o.pos = {std::max(std::min(anchor.rect.min.x, room), 0.0F), anchor.rect.max.y + 2.0F};
    o.width = width;
    o.anchor = anchor.rect;
    return show_popup(*this, o, body);
}

Id submenu_id(Id button) {
    return button.with("submenu");
}

Id menu_open_item(const Context& ctx, Id menu) {
    const auto m = ctx.get_temp<MenuMemory>(menu_memory_id(menu));
    return m ? m->open_item : Id();
}

void set_menu_open_item(Context& ctx, Id menu, Id item) {
    ctx.write_memory([&](Memory& m) {
        m.update_temp<MenuMemory>(menu_memory_id(menu), [&](MenuMemory& v) { v.open_item = item; });
    });
}

void mark_menu_shown(Context& ctx, Id menu) {
    const std::uint64_t pass = ctx.cumulative_pass_nr();
    ctx.write_memory([&](Memory& m) {
        m.update_temp<MenuMemory>(menu_memory_id(menu), [&](MenuMemory& v) {
            // A menu that was missing for a whole pass starts with nothing open. If it was last
            // shown in pass 7, the item stays in pass 8, as 8 < 8 is false, and is cleared in pass
            // 9.
            if (v.shown_pass + 1 < pass) v.open_item = Id();
            v.shown_pass = pass;
        });
    });
}

bool menu_shown_this_pass(const Context& ctx, Id menu) {
    const auto m = ctx.get_temp<MenuMemory>(menu_memory_id(menu));
    return m && m->shown_pass == ctx.cumulative_pass_nr();
}

bool show_submenu(Ui& ui, const Response& button, const SubmenuOptions& o,
                  FunctionRef<void(Ui&)> body) {
    Context& ctx = ui.ctx();
    const Id id = submenu_id(button.id);
    const bool open = menu_open_item(ctx, o.parent_menu) == id;
    const auto pointer = ctx.input().pointer_pos();
    const auto parent_rect = ctx.remembered_area(o.parent_menu);
    const auto own_rect = ctx.remembered_area(id);
    // Hovering the button makes its submenu the parent's open item, replacing a sibling's. A
    // pointer outside the parent's rectangle or over the submenu itself does not close it, so the
    // pointer can cross into the submenu.
    if (!open && button.hovered && o.hover_opens) {
        set_menu_open_item(ctx, o.parent_menu, id);
    } else if (open && pointer && ctx.input().pointer_delta() != Vec2{} && parent_rect &&
               parent_rect->contains(*pointer) && !button.hovered &&
               !(own_rect && own_rect->contains(*pointer))) {
        // Moved onto another part of the parent menu; a pointer lying still
        // leaves a submenu opened from the keyboard alone.
        set_menu_open_item(ctx, o.parent_menu, Id());
    }
    // Read again because the lines above may have changed it; a hover thus shows the submenu in
    // this very pass.
    const bool shown = menu_open_item(ctx, o.parent_menu) == id || menu_shown_this_pass(ctx, id);
    if (!shown) return false;
    mark_menu_shown(ctx, id);
    const Margin margin = (o.style ? *o.style : ui.style()).spacing.menu_margin;
    const float left = parent_rect ? parent_rect->max.x : button.rect.max.x + margin.right;
    // Raising the area by the top margin lines the content up with the button: a button top of 120
    // and a margin of 6 put the area at 114 and its content at 120.
    show_framed_area(ui, id, {left + 2.0F, button.rect.min.y - margin.top}, o.width,
                     o.hide_measuring_pass, o.style, body);
    return true;
}

}  // namespace ondrel::gui
