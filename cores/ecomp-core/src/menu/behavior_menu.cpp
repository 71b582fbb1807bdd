/*
 * Draws the rows, dropdowns and title buttons of menus in an immediate-mode toolkit, where a menu
 * is rebuilt by each call that shows it. show_menu_button paints a title, registers it with its
 * menu or bar, settles keyboard and open requests, and then shows the dropdown as a submenu or a
 * popup. Both routes end in show_menu_dropdown, which tags the child ui with the popup id so that
 * the rows inside can find their menu. Rows report their wanted width and themselves to the
 * navigation record kept in the context under that id. The popup's width is read back from the
 * same record, so the order of these calls matters.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/menu.hpp"
#include "ondrel/gui/popup.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;

constexpr IconId icon_check = 131;
// Also set as the minimum interact height in the popup table, so submenu titles come out at least
// as tall as the plain rows beside them.
constexpr float row_height = 28.0F;

gui::FontId font(float size) {
    return {size, gui::FontFamily::Proportional, {}};
}

// Each stored channel × f, rounded half up and truncated.
Color32 muted_half(const ThemeTokens& tk) {
    return theme_scale(tk.text_muted, 0.5F);
}

gui::Shadow popup_shadow(const ThemeTokens& tk) {
    // Dark themes get the heavier shadow: alpha 0x91 is 145 of 255, about 57%, against 0x26, 38 of
    // 255 or about 15%, in light ones.
    return tk.dark
               ? gui::Shadow{{0.0F, 14.0F}, 34, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x91)}
               : gui::Shadow{{0.0F, 10.0F}, 28, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x26)};
}

}  // namespace

// Overwrites just the fields named here and leaves the rest of the style as it came. It is applied
// both on top of a freshly written theme and on a copy of a running ui's style, so it must not
// rely on earlier contents.
void apply_menu_popup_table(const ThemeTokens& tk, gui::Style& style) {
    auto& w = style.visuals.widgets;
    // Active is in this list for its stroke alone; its fill and corner radius stay as the incoming
    // style has them.
    for (gui::WidgetVisuals* v : {&w.inactive, &w.hovered, &w.active, &w.open}) {
        v->bg_stroke = {0.0F, Color32::transparent()};
    }
    w.inactive.weak_bg_fill = Color32::transparent();
    w.hovered.weak_bg_fill = tk.accent_subtle;
    w.open.weak_bg_fill = tk.accent_subtle;
    w.hovered.corner_radius = gui::CornerRadius::same(6);
    style.spacing.interact_size.y = row_height;
    style.spacing.button_padding = {8.0F, 4.0F};
    style.spacing.item_spacing.y = 2.0F;
    style.spacing.menu_margin = gui::Margin::same(6.0F);
    style.visuals.menu_corner_radius = gui::CornerRadius::same(10);
    style.visuals.window_fill = tk.surface_raised;
    style.visuals.window_stroke = {1.0F, tk.border};
    style.visuals.popup_shadow = popup_shadow(tk);
}

StyleChange menu_popup_style(const ThemeTokens& tokens) {
    // The tokens are captured by value because the returned function may run after the caller's
    // reference is gone.
    return [tokens](gui::Style& style) {
        // The theme goes first, since it would otherwise overwrite the menu table.
        tokens.write_style(style);
        apply_menu_popup_table(tokens, style);
    };
}

StyleChange menu_bar_style(const ThemeTokens& tokens) {
    // Unlike menu_popup_style, this writes no theme first; it adjusts whatever style the bar
    // already has.
    return [tokens](gui::Style& style) {
        auto& w = style.visuals.widgets;
        for (gui::WidgetVisuals* v : {&w.inactive, &w.hovered, &w.active, &w.open}) {
            v->bg_stroke = {0.0F, Color32::transparent()};
            v->corner_radius = gui::CornerRadius::same(5);
        }
        w.inactive.weak_bg_fill = Color32::transparent();
        w.hovered.weak_bg_fill = tokens.hover;
        w.open.weak_bg_fill = tokens.accent_subtle;
        style.spacing.item_spacing.x = 1.0F;
        style.spacing.button_padding = {7.0F, 3.0F};
        style.spacing.interact_size.y = 26.0F;
    };
}

Color32 menu_item_hover_fill(const ThemeTokens& tokens, bool attention, float t) {
    if (attention) {
        // The clamp keeps the value inside a byte, because converting an out-of-range float to an
        // integer is undefined. Halfway through the fade, t = 0.5 gives 17; a full hover gives 34.
        const float a = std::clamp(34.0F * t, 0.0F, 255.0F);
        return Color32::from_rgba_unmultiplied(0xF5, 0x9E, 0x0B, static_cast<std::uint8_t>(a));
    }
    return theme_scale(tokens.accent_subtle, t);
}

Color32 menu_item_label_colour(const ThemeTokens& tokens, const MenuItemOptions& o,
                               bool region_enabled) {
    // The order of the tests is the priority: a disabled row with variant 1 is muted rather than
    // drawn in the danger colour, and variant 1 wins over attention.
    if (!region_enabled) return muted_half(tokens);
    if (o.variant == 1) return tokens.danger;
    if (o.attention) return Color32::from_hex(tokens.dark ? 0xFB923C : 0xC2410C);
    return tokens.text;
}

gui::Response show_menu_item(gui::Ui& ui, const MenuItemOptions& options) {
    return paint_menu_item(ui, options);
}

// Measures the texts, reports the wanted width, allocates and registers the row, and only then
// paints. The returned response is that of the whole row, also when the row is scrolled out of
// view.
gui::Response paint_menu_item(gui::Ui& ui, const MenuItemOptions& o) {
    using namespace gui;
    // Wrapping happens once: the copy is marked enabled, so the nested call skips this branch. A
    // row in a region that is already disabled needs no wrapper and goes straight to the code
    // below.
    if (!o.enabled && ui.is_enabled()) {
        // The toolkit's disabled path: the row fades and takes no click or
        // focus, and is painted as if enabled inside it.
        MenuItemOptions inner = o;
        inner.enabled = true;
        Response row;
        UiBuilder b;
        b.disabled = true;
        b.layout = ui.layout();
        ui.child(std::move(b), [&](Ui& child) { row = paint_menu_item(child, inner); });
        return row;
    }
    Context& ctx = ui.ctx();
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    const float inf = std::numeric_limits<float>::infinity();
    const Galley label = ctx.layout(o.label, font(13.0F), TextWrap::None, inf);
    const std::string shortcut_text =
        o.shortcut ? format_shortcut_text(*o.shortcut) : std::string();
    const Galley shortcut = ctx.layout(shortcut_text, font(12.0F), TextWrap::None, inf);

    // Of the 64, 30 lie left of the label and 9 right of the shortcut, which leaves a gap of at
    // least 25 between the two. A 120 wide label with a 50 wide shortcut asks for 234; 90 and 40
    // would give 194 and are raised to 200.
    const float desired = std::max(label.size.x + shortcut.size.x + 64.0F, 200.0F);
    // Reports the wanted width, not the stretched one allocated below; otherwise a wide menu would
    // measure its own width again and could not become narrower.
    record_menu_item_width(ui, desired);
    const float avail = ui.available_width();
    const float width = std::isnan(avail) ? desired : std::max(desired, avail);
    const Response row = ui.allocate_exact_size({width, row_height}, Sense::clickable());
    const Rect r = row.rect;

    // Registration and the widget record come before the visibility test, so rows clipped by
    // scrolling still count as items of the menu.
    register_menu_item(ui, row);
    const bool region_enabled = ui.is_enabled();
    ui.record(widget_info(row.id, Role::MenuItem, o.label, region_enabled, r), o.checked);
    if (!ui.is_rect_visible(r)) return row;

    // Keyboard focus drives the same fade as the pointer, so a row reached with the arrow keys is
    // highlighted too. The key is built from the row id, which gives separate rows separate fades.
    const float t = animate_transition(Easing::EaseOutCubic, ctx, row.id.with("menu-row-hover"),
                                       tk.reduced_motion, true, 0.1F,
                                       row.hovered || row.has_focus ? 1.0F : 0.0F)
                        .value;
    Painter p = ui.widget_painter();
    if (t > 0.0F) {
        p.rect_filled(Rect{{r.min.x + 4.0F, r.min.y + 1.0F}, {r.max.x - 4.0F, r.max.y - 1.0F}},
                      CornerRadius::same(6), menu_item_hover_fill(tk, o.attention, t));
    }
    if (row.has_focus) {
        p.rect_stroke(r.shrink(0.5F), CornerRadius::same(4), Stroke{1.0F, tk.accent},
                      StrokeKind::Inside);
    }
    const Color32 colour = menu_item_label_colour(tk, o, region_enabled);
    const float cy = r.center().y;
    // The slot covers 7 to 23 from the left edge, 7 short of the label at 30. The label keeps that
    // place when there is no icon, so labels line up down the menu.
    const Rect slot = Rect::from_center_size({r.min.x + 15.0F, cy}, {16.0F, 16.0F});
    // The check mark and the icon share one slot, and the check mark wins.
    if (o.checked) {
        (void)paint_icon(icon_check, p, slot, colour);
    } else if (o.icon != ICON_NONE) {
        (void)paint_icon(o.icon, p, slot, colour);
    }
    if (!o.label.empty()) p.galley({r.min.x + 30.0F, cy - label.size.y * 0.5F}, label, colour);
    if (!shortcut_text.empty()) {
        const Color32 muted = region_enabled ? tk.text_muted : muted_half(tk);
        p.galley({r.max.x - 9.0F - shortcut.size.x, cy - shortcut.size.y * 0.5F}, shortcut, muted);
    }
    return row;
}

// Lays out the rows in a child ui between begin_menu_list and finish_menu_list. Rows register
// themselves in between, and a registration is dropped unless the menu's record already carries
// the current pass number, so the rows must not run outside this bracket.
void show_menu_dropdown(gui::Ui& ui, const ThemeTokens& tokens, const MenuNavLink& link,
                        gui::FunctionRef<void(gui::Ui&)> rows) {
    using namespace gui;
    // A copy, so that the menu table does not leak into the ui around the dropdown.
    auto style = std::make_shared<Style>(ui.style());
    apply_menu_popup_table(tokens, *style);
    UiBuilder b;
    b.layout = Layout{Direction::TopDown, Align::Min, true};
    // enclosing_menu reads this tag back with a cast to gui::Id; a value of another type would
    // leave the rows without a menu.
    b.tags.emplace_back("ecomp-menu", link.popup_id);
    const float width = menu_popup_width(ui.ctx(), link.popup_id);
    const Rect avail = ui.max_rect();
    b.max_rect = Rect{ui.cursor(), {ui.cursor().x + width, avail.max.y}};
    ui.child(std::move(b), [&](Ui& list) {
        list.set_style(style);
        list.set_item_spacing(style->spacing.item_spacing);
        begin_menu_list(list, link);
        rows(list);
        finish_menu_list(list, link);
    });
}

// Toggles the popup on activation before showing it, so a click takes effect in the same call. The
// popup id is derived from the button id, and callers that ask about the popup must derive it the
// same way.
bool menu_popup_for_button(gui::Ui& ui, const gui::Response& button, gui::PopupCloseBehavior close,
                           const MenuPopupLook& look, gui::FunctionRef<void(gui::Ui&)> contents) {
    using namespace gui;
    Context& ctx = ui.ctx();
    const Id popup = button.id.with("popup");
    const bool activated = button.clicked;  // a keyboard activation or a primary click
    if (activated) ctx.toggle_popup(popup);
    if (activated || ctx.is_popup_open(popup)) ctx.raise_layer({Order::Foreground, popup});
    const Margin m = look.style->spacing.menu_margin;
    PopupOptions o;
    o.id = popup;
    o.pos = {button.rect.min.x, button.rect.max.y + 2.0F};
    // The stored width covers the rows alone, so the frame's margins are added: rows of 240 with
    // the menu table's margins of 6 give 252.
    o.width = menu_popup_width(ctx, popup) + m.left + m.right;
    o.anchor = button.rect;
    // The click that opened it must not close it again.
    o.close = activated ? PopupCloseBehavior::IgnoreClicks : close;
    o.close_on_escape = false;  // the item list closes one level itself
    o.force_show = look.force_show;
    o.hide_measuring_pass = true;
    o.style = look.style;
    return show_popup(ui, o, contents);
}

namespace {

// Selected replaces fill and stroke with accent colours whatever the pointer does, while
// OpenSubmenu merely changes how an idle title looks.
enum class ButtonLook : std::uint8_t { Plain, Selected, OpenSubmenu };

// The menu button: the toolkit's button look, selected while its dropdown is
// open, with a vector "⏵" after a submenu's title.
gui::Response paint_menu_button(gui::Ui& ui, std::string_view title, const ThemeTokens& tk,
                                ButtonLook look, bool submenu, bool idle_frame) {
    using namespace gui;
    const Style& st = ui.style();
    const FontId font = st.font_for(TextStyle::Button);
    const Galley g = ui.ctx().layout(title, font, TextWrap::None, 0.0F);
    const Vec2 pad = st.spacing.button_padding;
    // The arrow reserves a square as high as the text plus one padding. With text of 50 by 16 and
    // padding of 8 by 4, a submenu title is 50 + 16 + 24 = 90 wide.
    const float arrow = submenu ? g.size.y + pad.x : 0.0F;
    const Vec2 size{g.size.x + 2.0F * pad.x + arrow,
                    std::max(g.size.y + 2.0F * pad.y, st.spacing.interact_size.y)};
    const Rect r = ui.allocate_space(size);
    // show_menu_button has already built the popup id from peek_auto_id, so this must hand out
    // that same id; taking another auto id in between would separate the button from its dropdown.
    const Response resp = ui.interact(r, ui.next_auto_id(), Sense::clickable());
    ui.record(widget_info(resp.id, Role::Button, title, ui.is_enabled(), r));
    if (!ui.is_rect_visible(r)) return resp;
    const auto& w = st.visuals.widgets;
    const bool pressed = resp.is_pointer_button_down_on;
    const bool idle = !pressed && !resp.hovered;
    // Disabled beats everything and pressed beats open. The open look applies to an idle title, so
    // hovering an open submenu's title shows the hover visuals.
    const WidgetVisuals& v = !ui.is_enabled()                          ? w.noninteractive
                             : pressed                                 ? w.active
                             : idle && look == ButtonLook::OpenSubmenu ? w.open
                             : resp.hovered                            ? w.hovered
                                                                       : w.inactive;
    Painter p = ui.widget_painter();
    if (look == ButtonLook::Selected) {
        p.rect(r.expand(v.expansion), v.corner_radius, tk.accent_subtle,
               Stroke{1.0F, tk.accent_strong}, StrokeKind::Inside);
    } else if (!idle || idle_frame || look == ButtonLook::OpenSubmenu) {
        p.rect(r.expand(v.expansion), v.corner_radius, v.weak_bg_fill, v.bg_stroke,
               StrokeKind::Inside);
    }
    const Color32 text = st.visuals.override_text_color.value_or(v.fg_stroke.color);
    // Submenu titles start at the left padding so that they form a column; other titles are
    // centred, with arrow being 0 for them.
    const float left = submenu ? r.min.x + pad.x : r.center().x - (g.size.x + arrow) * 0.5F;
    p.galley({left, r.center().y - g.size.y * 0.5F}, g, text);
    if (submenu) {
        // No font carries "⏵": a small filled triangle pointing right.
        const float h = g.size.y * 0.5F;
        // Places the tip exactly one padding from the right edge. Text 16 high gives h = 8, so the
        // triangle is 8 high and 6.4 wide.
        const float x = r.max.x - pad.x - h * 0.8F;
        const float cy = r.center().y;
        const Vec2 tri[] = {{x, cy - h * 0.5F}, {x + h * 0.8F, cy}, {x, cy + h * 0.5F}};
        p.path(tri, true, text, Stroke{});
    }
    return resp;
}

}  // namespace

// Serves titles in a bar, submenu titles inside a menu and free-standing buttons; the enclosing
// menu decides which. The steps depend on their order: the open state is read before painting,
// requests are settled before the dropdown is shown, and the focus ring comes last.
MenuButtonResponse show_menu_button(gui::Ui& ui, std::string_view title,
                                    gui::FunctionRef<void(gui::Ui&)> rows) {
    using namespace gui;
    Context& ctx = ui.ctx();
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    const std::optional<Id> parent = enclosing_menu(ui);
    const bool is_submenu = parent.has_value();
    Id bar;
    if (is_submenu) {
        // A submenu takes its bar from the parent menu's record, because the search for a bar
        // stops at the first menu. Without a record the bar id stays empty.
        if (const auto p = load_menu_nav_state_kit(ctx, *parent)) bar = p->bar;
    } else {
        bar = enclosing_menu_bar(ui).value_or(Id{});
    }

    // Ids and whether the dropdown is open come first: the look depends on them.
    const Id id = ui.peek_auto_id();
    // For a button outside a menu this must equal the id that menu_popup_for_button derives from
    // the button.
    const Id popup = is_submenu ? submenu_id(id) : id.with("popup");
    const auto is_open = [&] {
        // A parent menu holds a single open item, so opening one submenu replaces its sibling.
        return is_submenu ? menu_open_item(ctx, *parent) == popup : ctx.is_popup_open(popup);
    };
    const bool was_open = is_open();
    // Read before painting, because the button's frame is chosen from it.
    const bool held_focus = ctx.has_focus(id);
    ButtonLook look = ButtonLook::Plain;
    if (is_submenu && was_open) look = ButtonLook::OpenSubmenu;
    if (!is_submenu && was_open && ui.is_enabled()) look = ButtonLook::Selected;
    MenuButtonResponse out;
    out.button = paint_menu_button(ui, title, tk, look, is_submenu, !is_submenu && held_focus);
    const Response& button = out.button;
    // Carries the button, its popup, the parent menu and the bar to the item list; parent and bar
    // are empty ids where there is none.
    const MenuNavLink link{button.id, popup, parent.value_or(Id{}), bar};

    // Registration and a disabled button's dropdown.
    if (is_submenu) {
        register_menu_item(ui, button);
    } else if (!bar.is_none()) {
        update_menu_bar_nav_state(ctx, bar, button);
    }
    // A button that becomes disabled while its dropdown is open closes it at once.
    if (!is_submenu && !button.enabled && was_open) ctx.close_popup(popup);

    bool open_request = false;
    // The request is taken out of the bar's record before the enabled test, so one aimed at a
    // disabled button is dropped instead of opening the menu later.
    if (!is_submenu && !bar.is_none() && clear_menu_bar_nav_owner(ctx, bar, false, button.id) &&
        button.enabled) {
        open_request = true;
    }
    const std::uint8_t mode = handle_menu_button_keys(ui, button, is_submenu, open_request);
    const bool keyboard = button.keyboard_activated;
    // A key press on an open button is about to close it, so no focus is requested then. An open
    // request brings its own focus mode; a plain key activation goes to the first item.
    if (open_request || (keyboard && !was_open)) {
        request_menu_focus_on_open(ctx, popup, open_request ? mode : kMenuFocusFirst);
    }
    apply_menu_open_request(ui, button, is_submenu, popup, open_request);

    const auto popup_style = std::make_shared<Style>(ui.style());
    menu_popup_style(tk)(*popup_style);
    // One snapshot serves both the contents below and the force test, so they judge the same hover
    // state.
    const MenuBarHover hover = bar.is_none() ? MenuBarHover{} : read_menu_bar_nav_entry(ctx, bar);
    const auto contents = [&](Ui& body) {
        // When hovering along the bar has led here and the dropdown is still being measured, the
        // pass is asked to be discarded.
        if (!is_submenu && is_measuring_pass(ctx, popup) && hover.target == button.id &&
            hover.switch_state == 1) {
            ctx.request_discard(kMeasureHoveredMenuReason);
        }
        if (is_submenu && (button.clicked || button.is_pointer_button_down_on)) {
            ctx.raise_layer({Order::Foreground, popup});
        }
        (void)show_with_scoped_theme(body, tk,
                                     [&](Ui& inner) { show_menu_dropdown(inner, tk, link, rows); });
    };
    if (is_submenu) {
        if (button.clicked) {
            // Opening a submenu is no reason for the menus to close.
            keep_popup_through_click(ctx);
            // Clicking the title of an open submenu leaves it open.
            if (!was_open) set_menu_open_item(ctx, *parent, popup);
        }
        // Hovering alone does not bring back a submenu closed from the keyboard.
        const auto state = load_menu_nav_state_kit(ctx, popup);
        // The hold ends with the first pointer movement or a click on the title. While it lasts,
        // show_submenu is not called at all, because the test below stops before it.
        const bool held_back = state && state->dismissed && ctx.input().pointer_delta() == Vec2{} &&
                               !button.clicked && !open_request;
        SubmenuOptions o;
        o.parent_menu = *parent;
        const Margin m = popup_style->spacing.menu_margin;
        o.width = menu_popup_width(ctx, popup) + m.left + m.right;
        o.hover_opens = !held_back && button.enabled;
        o.style = popup_style;
        out.shown = !held_back && show_submenu(ui, button, o, contents);
        if (out.shown) keep_keyboard_submenu_open(ui, popup, keyboard, was_open);
        return out;
    }
    // A switch that waits for the menus to be drawn: the new dropdown gets its
    // measuring pass now.
    const bool force = button.enabled && hover.target == button.id && hover.switch_state == 0 &&
                       !ctx.remembered_area(popup).has_value();
    out.shown = menu_popup_for_button(ui, button, PopupCloseBehavior::CloseOnClick,
                                      {popup_style, force}, contents);
    // Asked again after the popup ran, since the click or its contents may have opened or closed
    // it.
    if (!ctx.is_popup_open(popup)) paint_menu_focus_ring(ui, button, tk, was_open);
    return out;
}

// Marks the submenu as its parent's open item again while its record says the keyboard is using
// it. A key press on a title that was already open is left alone.
void keep_keyboard_submenu_open(gui::Ui& ui, gui::Id popup, bool keyboard_activated,
                                bool was_open) {
    if (keyboard_activated && was_open) return;
    const auto parent = enclosing_menu(ui);
    if (!parent) return;
    gui::Context& ctx = ui.ctx();
    const auto state = load_menu_nav_state_kit(ctx, popup);
    if (state && state->keyboard_active && !state->dismissed) {
        gui::set_menu_open_item(ctx, *parent, popup);
    }
}

void paint_menu_focus_ring(gui::Ui& ui, const gui::Response& button, const ThemeTokens& tokens,
                           bool was_open) {
    gui::Context& ctx = ui.ctx();
    // A pointer user gets no ring.
    if (was_open && button.clicked && !button.keyboard_activated) {
        ctx.surrender_focus(button.id);
    }
    if (ctx.has_focus(button.id) && !button.hovered && ui.is_rect_visible(button.rect)) {
        ui.painter().rect_stroke(button.rect.shrink(0.75F), gui::CornerRadius::same(5),
                                 gui::Stroke{1.0F, tokens.accent_strong}, gui::StrokeKind::Inside);
    }
}

// Walks from the given popup through the open submenus to the deepest one. Raising them in that
// order puts a submenu above its parent.
void keep_menu_chain_shown(gui::Context& ctx, gui::Id popup) {
    std::vector<gui::Id> visited;
    for (gui::Id id = popup; !id.is_none(); id = gui::menu_open_item(ctx, id)) {
        // Guards against a loop in the open items: with A opening B and B opening A, the walk
        // stops after two steps instead of running forever.
        if (std::find(visited.begin(), visited.end(), id) != visited.end()) break;
        visited.push_back(id);
        gui::mark_menu_shown(ctx, id);
        ctx.raise_layer({gui::Order::Foreground, id});
    }
    ctx.keep_popup_shown();
}

}  // namespace ondrel::ecomp
