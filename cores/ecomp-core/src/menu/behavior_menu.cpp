#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/menu.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;

constexpr IconId icon_check = 131;
constexpr float row_height = 28.0F;

gui::FontId font(float size) {
    return {size, gui::FontFamily::Proportional, {}};
}

// Each stored channel × f, rounded half up and truncated.
Color32 scale_channels(Color32 c, float f) {
    const auto ch = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(
            std::clamp(static_cast<float>(v) * f + 0.5F, 0.0F, 255.0F));
    };
    return Color32::from_rgba_premultiplied(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color32 muted_half(const ThemeTokens& tk) {
    return scale_channels(tk.text_muted, 0.5F);
}

gui::Shadow popup_shadow(const ThemeTokens& tk) {
    return tk.dark
               ? gui::Shadow{{0.0F, 14.0F}, 34, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x91)}
               : gui::Shadow{{0.0F, 10.0F}, 28, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x26)};
}

}  // namespace

void apply_menu_popup_table(const ThemeTokens& tk, gui::Style& style) {
    auto& w = style.visuals.widgets;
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
    return [tokens](gui::Style& style) {
        tokens.write_style(style);
        apply_menu_popup_table(tokens, style);
    };
}

StyleChange menu_bar_style(const ThemeTokens& tokens) {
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
        const float a = std::clamp(34.0F * t, 0.0F, 255.0F);
        return Color32::from_rgba_unmultiplied(0xF5, 0x9E, 0x0B, static_cast<std::uint8_t>(a));
    }
    return scale_channels(tokens.accent_subtle, t);
}

Color32 menu_item_label_colour(const ThemeTokens& tokens, const MenuItemOptions& o,
                               bool region_enabled) {
    if (!region_enabled) return muted_half(tokens);
    if (o.variant == 1) return tokens.danger;
    if (o.attention) return Color32::from_hex(tokens.dark ? 0xFB923C : 0xC2410C);
    return tokens.text;
}

gui::Response show_menu_item(gui::Ui& ui, const MenuItemOptions& options) {
    return paint_menu_item(ui, options);
}

gui::Response paint_menu_item(gui::Ui& ui, const MenuItemOptions& o) {
    using namespace gui;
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

    const float desired = std::max(label.size.x + shortcut.size.x + 64.0F, 200.0F);
    record_menu_item_width(ui, desired);
    const float avail = ui.available_width();
    const float width = std::isnan(avail) ? desired : std::max(desired, avail);
    const Response row = ui.allocate_exact_size({width, row_height}, Sense::clickable());
    const Rect r = row.rect;

    register_menu_item(ui, row);
    const bool region_enabled = ui.is_enabled();
    ui.record(widget_info(row.id, Role::MenuItem, o.label, region_enabled, r), o.checked);
    if (!ui.is_rect_visible(r)) return row;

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
    const Rect slot = Rect::from_center_size({r.min.x + 15.0F, cy}, {16.0F, 16.0F});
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

void show_menu_dropdown(gui::Ui& ui, const ThemeTokens& tokens, const MenuNavLink& link,
                        gui::FunctionRef<void(gui::Ui&)> rows) {
    using namespace gui;
    auto style = std::make_shared<Style>(ui.style());
    apply_menu_popup_table(tokens, *style);
    UiBuilder b;
    b.layout = Layout{Direction::TopDown, Align::Min, true};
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

MenuButtonResponse show_menu_button(gui::Ui& ui, std::string_view title,
                                    gui::FunctionRef<void(gui::Ui&)> rows) {
    using namespace gui;
    Context& ctx = ui.ctx();
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    MenuButtonResponse out;
    out.button = ui.button(title);
    const Response& button = out.button;
    const Id popup = button.id.with("popup");
    const Id bar = enclosing_menu_bar(ui).value_or(Id{});
    const MenuNavLink link{button.id, popup, Id{}, bar};
    const bool was_open = ctx.is_popup_open(popup);
    if (!button.enabled && was_open) ctx.close_popup(popup);

    bool open_request = false;
    if (!bar.is_none()) {
        update_menu_bar_nav_state(ctx, bar, button);
        if (clear_menu_bar_nav_owner(ctx, bar, false, button.id) && button.enabled) {
            open_request = true;
        }
    }
    const std::uint8_t mode = handle_menu_button_keys(ui, button, false, open_request);
    const bool keyboard = button.keyboard_activated;
    if (open_request || (keyboard && !was_open)) {
        request_menu_focus_on_open(ctx, popup, open_request ? mode : kMenuFocusFirst);
    }
    // An activation toggles the dropdown, as the toolkit's menus do.
    if (button.clicked) ctx.toggle_popup(popup);
    apply_menu_open_request(ui, button, popup, open_request);

    // Escape closes one level and hands focus back here; the toolkit's popup
    // would close without that.
    if (ctx.is_popup_open(popup) && consume_plain_key(ctx, Key::Escape)) {
        close_menu_level(ui, link);
    }

    auto popup_style = std::make_shared<Style>(ui.style());
    menu_popup_style(tk)(*popup_style);
    Ui anchor = ui.new_child(UiBuilder{});
    anchor.set_style(popup_style);
    const Margin m = popup_style->spacing.menu_margin;
    out.shown = anchor.popup_below(popup, button, menu_popup_width(ctx, popup) + m.left + m.right,
                                   [&](Ui& body) { show_menu_dropdown(body, tk, link, rows); });
    if (!ctx.is_popup_open(popup)) {
        // A pointer user gets no ring.
        if (was_open && button.clicked && !keyboard) ctx.surrender_focus(button.id);
        if (ctx.has_focus(button.id) && !button.hovered && ui.is_rect_visible(button.rect)) {
            ui.painter().rect_stroke(button.rect.shrink(0.75F), CornerRadius::same(5),
                                     Stroke{1.0F, tk.accent_strong}, StrokeKind::Inside);
        }
    }
    return out;
}

}  // namespace ondrel::ecomp
