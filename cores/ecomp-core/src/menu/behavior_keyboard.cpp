/*
 * Runs keyboard and hover control for menus and the menu bar in an immediate-mode interface, where
 * a frame may be drawn in several passes. A menu's rows are drawn between begin_menu_list and
 * finish_menu_list, which prepare the navigation state and then act on it. with_menu_bar_style
 * wraps the bar's buttons in the same manner. Nothing lives in objects here: state is kept in the
 * context under ids derived from the popup or bar, so loading, changing and storing must happen in
 * that order. Keys are consumed when used, which makes the order of the tests matter.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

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

// Call this before the rows of the list are drawn, and finish_menu_list with the same link after
// them. It notes what the last step needs, then resets the parts of the state that belong to one
// pass.
void begin_menu_list(gui::Ui& ui, const MenuNavLink& link) {
    gui::Context& ctx = ui.ctx();
    const gui::Id nav = menu_navigation_id(link.popup_id);
    MenuNavState state = load_menu_nav_state(ctx, nav).value_or(MenuNavState{});
    const bool had = load_menu_nav_state(ctx, nav).has_value();
    // Must come before the resets below, since pending_focus is cleared there. finish_menu_list
    // reads the request from this note and puts it back if it cannot serve it yet.
    ctx.insert_temp<ListStart>(list_start_id(nav),
                               {had ? state.pending_focus : kMenuFocusNone,
                                had ? std::max(state.menu_width, MENU_MIN_WIDTH) : MENU_MIN_WIDTH});
    // The list has to be rebuilt from the rows of this pass; leftovers would appear twice or point
    // at rows that are gone.
    state.items.clear();
    state.pass = ctx.cumulative_pass_nr();
    state.bar = link.bar_id;
    state.measured_width = 0.0F;
    // Moving the pointer ends keyboard mode until finish_menu_list handles a navigation key or
    // focus request again.
    if (ctx.input().pointer_delta() != gui::Vec2{}) state.keyboard_active = false;
    state.dismissed = false;
    state.pending_focus = kMenuFocusNone;
    store_menu_nav_state(ctx, nav, std::move(state));

    // The heading is the bar button to step from when moving along the bar. A submenu prefers its
    // parent's recorded heading and otherwise uses its own opener.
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

    // Every row takes the widest row's width. The pass that finds a new width
    // drew its rows at the old one, so it is never shown: an open menu whose
    // label grows would show that row sticking out for a frame otherwise.
    // Without a pass left the toolkit shows it and repaints at once.
    const auto state = load_menu_nav_state(ctx, nav);
    const bool measuring = gui::is_measuring_pass(ctx, link.popup_id);
    const float target = state ? std::max(state->measured_width, MENU_MIN_WIDTH) : MENU_MIN_WIDTH;
    // Differences up to half a point are ignored, so rounding cannot cause endless new passes. A
    // list begun at 120 and measured at 120.3 stays as it is, while 131 is stored and the pass
    // discarded. The finite test keeps a NaN or infinite width out of the stored state.
    if (std::isfinite(target) && std::fabs(target - start.start_width) > 0.5F) {
        store_menu_width(ctx, nav, target);
        ctx.request_discard(kAlignMenuReason);
    }

    // A pass that is measured, out of view or about to be discarded must not use up keys. Its
    // focus request is stored again, because begin_menu_list has already cleared it.
    const bool visible = ui.is_rect_visible(ui.min_rect()) && !ctx.will_discard();
    if (measuring || !visible) {
        if (start.pending_focus != kMenuFocusNone) {
            set_menu_pending_focus(ctx, nav, start.pending_focus);
            ctx.request_repaint();
        }
        return;
    }
    // Tested before the focus check below, so Escape closes this level wherever the focus is.
    if (consume_plain_key(ctx, gui::Key::Escape)) {
        close_menu_level(ui, link);
        return;
    }
    const std::vector<MenuNavEntry> items = state ? state->items : std::vector<MenuNavEntry>{};
    const gui::Id focused = ctx.focused();
    // The menu reacts when nothing has focus, or when its opener or one of its rows has it.
    // Otherwise the arrow keys stay with the focused widget, such as a text field.
    const bool focus_in_menu =
        focused.is_none() || focused == link.opener_id ||
        std::any_of(items.begin(), items.end(), [&](const auto& e) { return e.id == focused; });
    if (!focus_in_menu) return;

    // A pending request goes before any key, and one pass handles at most one of the cases below.
    // The defaults already mean one step forward, which is why the ArrowDown branch is empty.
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
        // In a submenu ArrowLeft goes back one level; in a top menu it goes to the previous bar
        // button.
        if (!link.parent_id.is_none()) {
            close_menu_level(ui, link);
        } else {
            move_to_adjacent_bar_menu(ui, link, true);
        }
        return;
    } else if (consume_plain_key(ctx, gui::Key::ArrowRight)) {
        // A focused submenu button consumes ArrowRight in handle_menu_button_keys. Once that has
        // happened, the key is no longer seen here and the bar does not move.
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

// Closes the whole menu under the current bar button and moves focus to its neighbour. A menu
// without a bar is left alone.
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
    // The search must start from a bar button. A submenu's opener is a row, which the list of
    // buttons does not hold, hence the lookup of the heading.
    gui::Id current = link.opener_id;
    if (!link.parent_id.is_none()) {
        current = load_menu_root_heading(ctx, link.parent_id).value_or(link.opener_id);
    }
    const auto target = pick_menu_focus_target(buttons, current, kMenuFocusStep, reverse);
    // Leaves before anything is closed, so the menu stays open when there is no neighbour to go
    // to.
    if (!target) return;
    ctx.close_popup(current.with("popup"));
    update_menu_bar_nav_state_kit(ctx, bar_nav, *target);
    ctx.request_focus(*target);
    ctx.request_repaint();
}

namespace {

// What the bar keeps for undoing a hover switch, and the immediate switch of
// this frame: every pass of a frame starts from the frame's input again, so a
// later pass repeats a switch that an earlier one made at once.
struct MenuBarSwitchMemory {
    gui::Id previous;  // the bar button whose menu was open
    gui::Id focus;     // what held keyboard focus
    gui::Id submenu;   // the submenu open in the previous menu
    std::uint64_t frame = 0;
    gui::Id switched_to;
};

gui::Id switch_memory_id(gui::Id bar_nav) {
    return bar_nav.with("hover-switch");
}

// A click or key press among the frame's events blocks the hover switch, and so does a frame
// without events.
bool only_pointer_movement(const gui::InputFrame& in) {
    const auto events = in.events();
    return !events.empty() && std::all_of(events.begin(), events.end(), [](const gui::Event& e) {
        return std::holds_alternative<gui::PointerMovedEvent>(e);
    });
}

bool registered_enabled(std::span<const MenuNavEntry> buttons, gui::Id id) {
    return std::any_of(buttons.begin(), buttons.end(),
                       [&](const MenuNavEntry& e) { return e.id == id && e.enabled; });
}

// Bar step 3: a menu is open and the pointer moved onto another bar button.
void consider_hover_switch(gui::Ui& ui, MenuBarNavState& st, gui::Id bar_nav, bool moved) {
    using namespace gui;
    Context& ctx = ui.ctx();
    st.hover_target = Id{};
    // 2 means no switch, 1 a switch made at once, and 0 one left for finish_hover_switch.
    // Resetting it first covers the early returns below.
    st.hover_switch = 2;
    if (!moved || !ui.is_enabled() || !only_pointer_movement(ctx.input())) return;
    const auto open = std::find_if(st.buttons.begin(), st.buttons.end(), [&](const auto& e) {
        return ctx.is_popup_open(e.id.with("popup"));
    });
    const Id over = ctx.hovered_widget();
    const auto hovered = std::find_if(st.buttons.begin(), st.buttons.end(),
                                      [&](const auto& e) { return e.enabled && e.id == over; });
    if (open == st.buttons.end() || hovered == st.buttons.end() || open->id == hovered->id) return;
    const Id target = hovered->id;
    MenuBarSwitchMemory mem = ctx.get_temp<MenuBarSwitchMemory>(switch_memory_id(bar_nav))
                                  .value_or(MenuBarSwitchMemory{});
    // True when an earlier pass of this same frame has already switched to this button.
    const bool repeat = mem.frame == ctx.frame_nr() && mem.switched_to == target;
    mem.previous = open->id;
    mem.focus = ctx.focused();
    mem.submenu = Id{};
    st.hover_target = target;
    // The same test by which the toolkit honours a discard.
    if (ctx.pass_index() + 1 < ctx.max_passes() || repeat) {
        // Read before the other menu opens, so that an undo can bring this submenu back.
        mem.submenu = menu_open_item(ctx, open->id.with("popup"));
        ctx.open_popup(target.with("popup"));
        ctx.request_focus(target);
        st.hover_switch = 1;
        st.pending_open = Id{};
        mem.frame = ctx.frame_nr();
        mem.switched_to = target;
    } else {
        st.hover_switch = 0;
    }
    ctx.insert_temp(switch_memory_id(bar_nav), mem);
}

// Bar step 6: the switch after the menus, or its undoing.
void finish_hover_switch(gui::Context& ctx, gui::Id bar_nav) {
    using namespace gui;
    const auto st = load_menu_bar_nav_state_kit(ctx, bar_nav);
    if (!st || st->hover_switch == 2) return;
    const auto mem = ctx.get_temp<MenuBarSwitchMemory>(switch_memory_id(bar_nav))
                         .value_or(MenuBarSwitchMemory{});
    const Id target = st->hover_target;
    const Id previous_popup = mem.previous.with("popup");
    if (st->hover_switch == 1) {
        // By now the buttons of this pass are registered. If the target is still there and
        // enabled, the early switch stands; otherwise the rest of this branch takes it back.
        if (registered_enabled(st->buttons, target)) return;
        ctx.close_popup(target.with("popup"));
        ctx.surrender_focus(target);
        // Some other popup opened in this pass stays.
        if (!registered_enabled(st->buttons, mem.previous) || ctx.any_popup_open()) return;
        set_menu_open_item(ctx, previous_popup, mem.submenu);
        keep_menu_chain_shown(ctx, previous_popup);
        ctx.open_popup(previous_popup);
        if (!mem.focus.is_none()) {
            // Focus is not returned here but noted for the next pass, where with_menu_bar_style
            // requests it if the restored menu is still open.
            merge_menu_bar_nav_state(ctx, bar_nav, [&](MenuBarNavState& r) {
                r.restore_menu = mem.previous;
                r.restore_focus = mem.focus;
            });
        }
        ctx.request_discard(kHoverTargetDisabledReason);
        ctx.request_repaint();
        return;
    }
    // The postponed switch checks again, since drawing the bar may have disabled the target or
    // closed the previous menu.
    if (registered_enabled(st->buttons, target) && ctx.is_popup_open(previous_popup)) {
        set_menu_open_item(ctx, previous_popup, Id{});
        ctx.open_popup(target.with("popup"));
        ctx.request_focus(target);
    }
}

}  // namespace

// The order is fixed: the hover switch and arrow keys use the previous pass's buttons, then the
// list is emptied, the contents are drawn, and the postponed hover work runs on the new list.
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
    } else if (!st.restore_menu.is_none()) {
        // A reverted hover switch gives the menu its focus back.
        if (ctx.is_popup_open(st.restore_menu.with("popup"))) ctx.request_focus(st.restore_focus);
        st.restore_menu = Id{};
    }
    // Every pass of a frame sees the frame's movement, whatever an earlier
    // pass stored.
    const auto pos = ctx.input().pointer_pos();
    const bool moved = pos && (!st.pointer_known || *pos != st.pointer_pos ||
                               ctx.input().pointer_delta() != Vec2{});
    if (pos) {
        st.pointer_known = true;
        st.pointer_pos = *pos;
    }
    consider_hover_switch(ui, st, bar_nav, moved);

    // Arrows on a focused bar button move along the bar.
    const Id focused = ctx.focused();
    const bool on_button = std::any_of(st.buttons.begin(), st.buttons.end(),
                                       [&](const auto& e) { return e.id == focused; });
    if (on_button) {
        const bool left = consume_plain_key(ctx, Key::ArrowLeft);
        // ArrowLeft wins when both keys are pressed, and ArrowRight is then left unconsumed.
        const bool right = !left && consume_plain_key(ctx, Key::ArrowRight);
        if (left || right) {
            if (const auto target =
                    pick_menu_focus_target(st.buttons, focused, kMenuFocusStep, left)) {
                // With a menu open, the open state moves along to the target through pending_open.
                // Otherwise just the focus moves.
                if (ctx.is_popup_open(focused.with("popup"))) {
                    ctx.close_popup(focused.with("popup"));
                    st.pending_open = *target;
                }
                ctx.request_focus(*target);
                ctx.request_repaint();
            }
        }
    }
    // Saves the full list before it is cleared, so move_to_adjacent_bar_menu can find buttons that
    // are drawn after the current one.
    store_menu_complete(ctx, bar_nav, st.buttons);
    st.buttons.clear();
    st.last_pass = pass;
    // Stored before the contents run, because they work on the stored state. st is moved from here
    // and must not be read afterwards.
    store_menu_bar_nav_state(ctx, bar_nav, std::move(st));

    UiBuilder b;
    const float avail = ui.available_width();
    const float height = ui.style().spacing.interact_size.y;
    b.max_rect = Rect{ui.cursor(), {ui.cursor().x + avail, ui.cursor().y + height}};
    const Layout outer = ui.layout();
    // The bar fills from the right in a right-to-left layout, and also in a vertical one aligned
    // to its far edge.
    const bool reversed = outer.direction == Direction::RightToLeft ||
                          (!outer.is_horizontal() && outer.cross_align == Align::Max);
    b.layout =
        reversed ? Layout::right_to_left(Align::Center) : Layout::left_to_right(Align::Center);
    b.tags.emplace_back("ecomp-menu-bar", bar);
    ui.child(std::move(b), [&](Ui& row) {
        row.set_style(style);
        row.set_item_spacing(style->spacing.item_spacing);
        contents(row);
    });

    finish_hover_switch(ctx, bar_nav);
    // Loaded afresh, since the contents and finish_hover_switch may have changed the stored state
    // since it was saved above.
    auto after = load_menu_bar_nav_state_kit(ctx, bar_nav).value_or(MenuBarNavState{});
    reset_menu_complete(ctx, bar_nav, std::move(after.buttons));
}

void close_menu_level(gui::Ui& ui, const MenuNavLink& link) {
    gui::Context& ctx = ui.ctx();
    // A top menu is a popup and is closed as one. A submenu closes by clearing its parent's open
    // item, which leaves the parent open. Either way focus returns to the opener.
    if (link.parent_id.is_none()) {
        ctx.close_popup(link.popup_id);
    } else {
        gui::set_menu_open_item(ctx, link.parent_id, gui::Id());
    }
    update_menu_nav_state_kit(ctx, link.popup_id);
    ctx.request_focus(link.opener_id);
    ctx.request_repaint();
}

// Returns which row should get focus if the menu opens. open_request is set to true on a matching
// key and otherwise left untouched, so a request the caller already made survives.
std::uint8_t handle_menu_button_keys(gui::Ui& ui, const gui::Response& button, bool is_submenu,
                                     bool& open_request) {
    gui::Context& ctx = ui.ctx();
    if (!button.enabled || !ctx.has_focus(button.id)) return kMenuFocusFirst;
    // Inside a menu ArrowUp and ArrowDown step between the rows, so a submenu button reacts to
    // ArrowRight alone.
    if (is_submenu) {
        if (consume_plain_key(ctx, gui::Key::ArrowRight)) open_request = true;
        return kMenuFocusFirst;
    }
    if (consume_plain_key(ctx, gui::Key::ArrowUp)) {
        // ArrowUp opens the menu from its end, with focus meant for the last row.
        open_request = true;
        return kMenuFocusLast;
    }
    if (consume_plain_key(ctx, gui::Key::ArrowDown)) open_request = true;
    return kMenuFocusFirst;
}

void request_menu_focus_on_open(gui::Context& ctx, gui::Id popup, std::uint8_t mode) {
    set_menu_pending_focus_kit(ctx, popup, mode);
}

void apply_menu_open_request(gui::Ui& ui, const gui::Response& button, bool is_submenu,
                             gui::Id popup, bool request) {
    if (!request) return;
    gui::Context& ctx = ui.ctx();
    ctx.request_focus(button.id);
    ctx.request_repaint();
    if (!is_submenu) {
        ctx.open_popup(popup);
        return;
    }
    // A submenu is not opened as a popup but recorded as the open item of the menu around it.
    // Without an enclosing menu no open item is set.
    gui::mark_menu_shown(ctx, popup);
    if (const auto parent = enclosing_menu(ui)) gui::set_menu_open_item(ctx, *parent, popup);
}

}  // namespace ondrel::ecomp
