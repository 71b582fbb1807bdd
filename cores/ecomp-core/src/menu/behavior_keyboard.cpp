#include <algorithm>
#include <cmath>
#include <memory>

#include "ondrel/ecomp/menu.hpp"

namespace ondrel::ecomp {
namespace {

// What the list noted at its start, for its last step.
struct ListStart {
    std::uint8_t pending_focus = kMenuFocusNone;
    float start_width = MENU_MIN_WIDTH;
};

gui::Id list_start_id(gui::Id nav) {
    return nav.with("list-start");
}

// Keeps the toolkit's own arrow-key focus movement out of the menu this pass.
void hold_focus_movement(gui::Context& ctx) {
    const gui::Id focused = ctx.focused();
    if (!focused.is_none()) ctx.set_focus_lock(focused, {true, false});
}

}  // namespace

void begin_menu_list(gui::Ui& ui, const MenuNavLink& link) {
    gui::Context& ctx = ui.ctx();
    const gui::Id nav = menu_navigation_id(link.popup_id);
    MenuNavState state = load_menu_nav_state(ctx, nav).value_or(MenuNavState{});
    const bool had = load_menu_nav_state(ctx, nav).has_value();
    ctx.insert_temp<ListStart>(list_start_id(nav),
                               {had ? state.pending_focus : kMenuFocusNone,
                                had ? std::max(state.menu_width, MENU_MIN_WIDTH) : MENU_MIN_WIDTH});
    state.items.clear();
    state.pass = ctx.cumulative_pass_nr();
    state.bar = link.bar_id;
    state.measured_width = 0.0F;
    if (ctx.input().pointer_delta() != gui::Vec2{}) state.keyboard_active = false;
    state.dismissed = false;
    state.pending_focus = kMenuFocusNone;
    store_menu_nav_state(ctx, nav, std::move(state));

    gui::Id heading = link.opener_id;
    if (!link.parent_id.is_none()) {
        if (const auto parent = load_menu_root_heading(ctx, link.parent_id)) heading = *parent;
    }
    store_menu_root_heading(ctx, nav, heading);
}

void finish_menu_list(gui::Ui& ui, const MenuNavLink& link) {
    gui::Context& ctx = ui.ctx();
    const gui::Id nav = menu_navigation_id(link.popup_id);
    const ListStart start = ctx.get_temp<ListStart>(list_start_id(nav)).value_or(ListStart{});

    // Every row takes the widest row's width; a change is shown only once all
    // rows have it.
    const auto state = load_menu_nav_state(ctx, nav);
    const bool measuring = !ctx.remembered_area(link.popup_id).has_value();
    const float target = state ? std::max(state->measured_width, MENU_MIN_WIDTH) : MENU_MIN_WIDTH;
    if (std::isfinite(target) && std::fabs(target - start.start_width) > 0.5F) {
        store_menu_width(ctx, nav, target);
        if (measuring) {
            ctx.request_discard(kAlignMenuReason);
        } else {
            ctx.request_repaint();
        }
    }

    const bool visible = ui.is_rect_visible(ui.min_rect()) && !ctx.will_discard();
    if (measuring || !visible) {
        if (start.pending_focus != kMenuFocusNone) {
            set_menu_pending_focus(ctx, nav, start.pending_focus);
            ctx.request_repaint();
        }
        return;
    }
    if (consume_plain_key(ctx, gui::Key::Escape)) {
        close_menu_level(ui, link);
        return;
    }
    const std::vector<MenuNavEntry> items = state ? state->items : std::vector<MenuNavEntry>{};
    const gui::Id focused = ctx.focused();
    const bool focus_in_menu =
        focused.is_none() || focused == link.opener_id ||
        std::any_of(items.begin(), items.end(), [&](const auto& e) { return e.id == focused; });
    if (!focus_in_menu) return;

    std::uint8_t mode = kMenuFocusStep;
    bool reverse = false;
    if (start.pending_focus != kMenuFocusNone) {
        mode = start.pending_focus;
    } else if (consume_plain_key(ctx, gui::Key::Home)) {
        mode = kMenuFocusFirst;
    } else if (consume_plain_key(ctx, gui::Key::End)) {
        mode = kMenuFocusLast;
    } else if (consume_plain_key(ctx, gui::Key::ArrowUp)) {
        reverse = true;
    } else if (consume_plain_key(ctx, gui::Key::ArrowDown)) {
    } else if (consume_plain_key(ctx, gui::Key::ArrowLeft)) {
        hold_focus_movement(ctx);
        if (!link.parent_id.is_none()) {
            close_menu_level(ui, link);
        } else {
            move_to_adjacent_bar_menu(ui, link, true);
        }
        return;
    } else if (consume_plain_key(ctx, gui::Key::ArrowRight)) {
        hold_focus_movement(ctx);
        move_to_adjacent_bar_menu(ui, link, false);
        return;
    } else {
        return;
    }
    hold_focus_movement(ctx);
    const auto current = focused.is_none() ? std::nullopt : std::optional<gui::Id>(focused);
    if (const auto next = pick_menu_focus_target(items, current, mode, reverse)) {
        focus_menu_item(ctx, *next);
    } else if (start.pending_focus != kMenuFocusNone) {
        // The rows may appear in a later pass.
        set_menu_pending_focus(ctx, nav, start.pending_focus);
    }
    mark_menu_keyboard_active(ctx, nav);
}

void move_to_adjacent_bar_menu(gui::Ui& ui, const MenuNavLink& link, bool reverse) {
    if (link.bar_id.is_none()) return;
    gui::Context& ctx = ui.ctx();
    const gui::Id bar_nav = menu_bar_navigation_id(link.bar_id);
    // The previous pass's list also holds the buttons drawn after this one.
    std::vector<MenuNavEntry> buttons;
    if (auto complete = load_menu_complete(ctx, bar_nav)) {
        buttons = std::move(*complete);
    } else if (auto bar = load_menu_bar_nav_state_kit(ctx, bar_nav)) {
        buttons = std::move(bar->buttons);
    }
    gui::Id current = link.opener_id;
    if (!link.parent_id.is_none()) {
        current = load_menu_root_heading(ctx, link.parent_id).value_or(link.opener_id);
    }
    const auto target = pick_menu_focus_target(buttons, current, kMenuFocusStep, reverse);
    if (!target) return;
    ctx.close_popup(current.with("popup"));
    update_menu_bar_nav_state_kit(ctx, bar_nav, *target);
    ctx.request_focus(*target);
    ctx.request_repaint();
}

void with_menu_bar_style(gui::Ui& ui, gui::FunctionRef<void(gui::Ui&)> contents) {
    using namespace gui;
    Context& ctx = ui.ctx();
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    auto style = std::make_shared<Style>(ui.style());
    menu_bar_style(tk)(*style);
    const Id bar = ui.make_id("ecomp-menu-bar");
    const Id bar_nav = menu_bar_navigation_id(bar);
    const std::uint64_t pass = ctx.cumulative_pass_nr();

    MenuBarNavState st = load_menu_bar_nav_state_kit(ctx, bar_nav).value_or(MenuBarNavState{});
    // Not drawn in the previous pass: its list is stale.
    if (st.last_pass + 1 < pass) {
        st.buttons.clear();
        st.restore_menu = Id{};
    }
    if (const auto p = ctx.input().pointer_pos()) {
        st.pointer_known = true;
        st.pointer_pos = *p;
    }
    // Arrows on a focused bar button move along the bar.
    const Id focused = ctx.focused();
    const bool on_button = std::any_of(st.buttons.begin(), st.buttons.end(),
                                       [&](const auto& e) { return e.id == focused; });
    if (on_button) {
        const bool left = consume_plain_key(ctx, Key::ArrowLeft);
        const bool right = !left && consume_plain_key(ctx, Key::ArrowRight);
        if (left || right) {
            if (const auto target =
                    pick_menu_focus_target(st.buttons, focused, kMenuFocusStep, left)) {
                if (ctx.is_popup_open(focused.with("popup"))) {
                    ctx.close_popup(focused.with("popup"));
                    st.pending_open = *target;
                }
                ctx.request_focus(*target);
                ctx.request_repaint();
            }
        }
    }
    store_menu_complete(ctx, bar_nav, st.buttons);
    st.buttons.clear();
    st.last_pass = pass;
    store_menu_bar_nav_state(ctx, bar_nav, std::move(st));

    UiBuilder b;
    const float avail = ui.available_width();
    const float height = ui.style().spacing.interact_size.y;
    b.max_rect = Rect{ui.cursor(), {ui.cursor().x + avail, ui.cursor().y + height}};
    b.layout = Layout::left_to_right(Align::Center);
    b.tags.emplace_back("ecomp-menu-bar", bar);
    ui.child(std::move(b), [&](Ui& row) {
        row.set_style(style);
        row.set_item_spacing(style->spacing.item_spacing);
        contents(row);
    });

    auto after = load_menu_bar_nav_state_kit(ctx, bar_nav).value_or(MenuBarNavState{});
    reset_menu_complete(ctx, bar_nav, std::move(after.buttons));
}

void close_menu_level(gui::Ui& ui, const MenuNavLink& link) {
    gui::Context& ctx = ui.ctx();
    if (link.parent_id.is_none()) ctx.close_popup(link.popup_id);
    update_menu_nav_state_kit(ctx, link.popup_id);
    ctx.request_focus(link.opener_id);
    ctx.request_repaint();
}

std::uint8_t handle_menu_button_keys(gui::Ui& ui, const gui::Response& button, bool is_submenu,
                                     bool& open_request) {
    gui::Context& ctx = ui.ctx();
    if (!button.enabled || !ctx.has_focus(button.id)) return kMenuFocusFirst;
    if (is_submenu) {
        if (consume_plain_key(ctx, gui::Key::ArrowRight)) open_request = true;
        return kMenuFocusFirst;
    }
    if (consume_plain_key(ctx, gui::Key::ArrowUp)) {
        open_request = true;
        return kMenuFocusLast;
    }
    if (consume_plain_key(ctx, gui::Key::ArrowDown)) open_request = true;
    return kMenuFocusFirst;
}

void request_menu_focus_on_open(gui::Context& ctx, gui::Id popup, std::uint8_t mode) {
    set_menu_pending_focus_kit(ctx, popup, mode);
}

void apply_menu_open_request(gui::Ui& ui, const gui::Response& button, gui::Id popup,
                             bool request) {
    if (!request) return;
    gui::Context& ctx = ui.ctx();
    ctx.request_focus(button.id);
    ctx.request_repaint();
    ctx.open_popup(popup);
}

}  // namespace ondrel::ecomp
