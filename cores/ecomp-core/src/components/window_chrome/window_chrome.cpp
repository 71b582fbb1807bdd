/*
 * Draws and drives a window frame from inside the GUI: three round buttons, a title bar drag area,
 * resize edges and a thin outline. Input is read from the context on each call and effects leave
 * as window commands. Two results go elsewhere: closing is handed back by show_window_controls,
 * and a resize goes to the hook when one is given. The maximized or fullscreen state decides the
 * corner radius and whether the outline is painted, and is passed on to the resize zone test.
 */
#include "ondrel/ecomp/window_chrome.hpp"

#include <array>

#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kCircleRadius = 6.5F;
constexpr float kCircleStep = 21.0F;
constexpr gui::Vec2 kHitSize{20.0F, 26.0F};

// Either state counts, because the rounded corners and the outline are dropped in both.
bool maximized_or_fullscreen(const gui::Context& ctx) {
    const ViewportMaximized v = read_viewport_maximized(ctx);
    return v.maximized || v.fullscreen;
}

gui::Rect window_rect(const gui::Context& ctx) {
    return gui::Rect::from_min_size({0.0F, 0.0F}, ctx.input().screen_size());
}

// The value is packed as red, green, blue, alpha from the top byte down, with straight alpha:
// 0xFFFFFF1A is white at alpha 26 of 255.
gui::Color32 unmultiplied(std::uint32_t rgba) {
    return gui::Color32::from_rgba_unmultiplied(
        static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
        static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba));
}

// Focus is tested first, so an unfocused window shows the same grey on all three circles. Maximize
// leaves the switch and takes the final return.
gui::Color32 fill_of(WindowControlKind kind, bool focused) {
    if (!focused) return gui::Color32::from_hex(0x55555C);
    switch (kind) {
        case WindowControlKind::Close:
            return gui::Color32::from_hex(0xFF5F57);
        case WindowControlKind::Minimize:
            return gui::Color32::from_hex(0xFEBC2E);
        case WindowControlKind::Maximize:
            break;
    }
    return gui::Color32::from_hex(0x28C840);
}

void paint_triangle(gui::Painter& p, gui::Vec2 c, gui::Vec2 a, gui::Vec2 b, gui::Vec2 d,
                    gui::Color32 colour) {
    const std::array<gui::Vec2, 3> pts{c + a, c + b, c + d};
    p.path(pts, true, colour, gui::Stroke{});
}

// The two filled triangles mirror each other through the centre. When maximized their right angles
// sit 0.55 from the centre, so they point inward; otherwise the right angles sit at 2.45, so they
// point outward.
void paint_glyph(gui::Painter& p, WindowControlKind kind, bool maximized, gui::Vec2 c) {
    const gui::Color32 ink = unmultiplied(0x00000091);
    switch (kind) {
        case WindowControlKind::Minimize:
            p.hline(c.x - 2.65F, c.x + 2.65F, c.y, gui::Stroke{1.2F, ink});
            return;
        case WindowControlKind::Close:
            p.line_segment(c + gui::Vec2{-2.25F, -2.25F}, c + gui::Vec2{2.25F, 2.25F},
                           gui::Stroke{1.1F, ink});
            p.line_segment(c + gui::Vec2{-2.25F, 2.25F}, c + gui::Vec2{2.25F, -2.25F},
                           gui::Stroke{1.1F, ink});
            return;
        case WindowControlKind::Maximize:
            break;
    }
    if (maximized) {
        paint_triangle(p, c, {-0.55F, -0.55F}, {-0.55F, -2.45F}, {-2.45F, -0.55F}, ink);
        paint_triangle(p, c, {0.55F, 0.55F}, {0.55F, 2.45F}, {2.45F, 0.55F}, ink);
    } else {
        paint_triangle(p, c, {-2.45F, -2.45F}, {-2.45F, -0.55F}, {-0.55F, -2.45F}, ink);
        paint_triangle(p, c, {2.45F, 2.45F}, {2.45F, 0.55F}, {0.55F, 2.45F}, ink);
    }
}

}  // namespace

std::uint8_t window_corner_radius(const gui::Context& ctx) {
    return maximized_or_fullscreen(ctx) ? 0 : kWindowCornerRadius;
}

// Shares its radius constant with window_corner_radius and drops out in the same states, so the
// line keeps following the window's corners.
void paint_root_hairline(gui::Context& ctx) {
    if (maximized_or_fullscreen(ctx)) return;
    gui::Painter p(ctx,
                   gui::LayerId{gui::Order::Foreground, gui::Id::from_text("vardle-root-hairline")},
                   gui::Rect::everything());
    p.rect_stroke(window_rect(ctx).shrink(0.5F), gui::CornerRadius::same(kWindowCornerRadius),
                  gui::Stroke{1.0F, unmultiplied(0xFFFFFF1A)}, gui::StrokeKind::Inside);
}

void handle_window_resize_edges(gui::Context& ctx, const std::function<void(ResizeZone)>& hook) {
    const PointerButtons pointer = read_pointer_buttons(ctx);
    if (!pointer.pos) return;
    const auto zone =
        gui::resize_zone_at(*pointer.pos, window_rect(ctx), maximized_or_fullscreen(ctx));
    if (!zone) return;
    // The cursor changes on mere hover over a zone; the resize itself starts only on the call that
    // sees the primary button go down.
    ctx.set_cursor(gui::resize_cursor(*zone));
    if (!pointer.primary_pressed) return;
    // The GUI's own drag is ended before the resize is handed over, whichever of the two routes
    // below takes it.
    ctx.stop_dragging();
    if (hook) {
        hook(*zone);
    } else {
        ctx.send_command(gui::StartWindowResize{*zone});
    }
}

bool show_window_controls(gui::Ui& ui, const MenuBarColors& colors, bool maximized, bool focused,
                          const WindowControlLabels& labels) {
    const gui::Response area =
        ui.allocate_exact_size({kWindowControlsWidth, kWindowControlsHeight}, gui::Sense::hover());
    const float cy = area.rect.center().y;
    const float x0 = area.rect.min.x;
    constexpr std::array<WindowControlKind, 3> kinds{
        WindowControlKind::Minimize, WindowControlKind::Maximize, WindowControlKind::Close};
    // Interaction and painting are separate passes. Hovering one button shows the glyphs on all
    // three, so any_hovered has to be final before the first circle is painted.
    std::array<gui::Response, 3> responses;
    bool any_hovered = area.hovered;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Centres fall at x0 + 6.5, 27.5 and 48.5. With hit boxes 20 wide and a step of 21,
        // neighbours stay 1 point apart and cannot both contain the pointer. The painting pass
        // repeats this formula, so change both together.
        const gui::Vec2 centre{x0 + kCircleRadius + kCircleStep * static_cast<float>(i), cy};
        // The id comes from the kind and not from the position, so reordering the array keeps each
        // button's identity.
        const gui::Id id =
            gui::Id::from_text("vardle-window-control").with(static_cast<std::uint64_t>(kinds[i]));
        responses[i] =
            ui.interact(gui::Rect::from_center_size(centre, kHitSize), id, gui::Sense::clickable());
        any_hovered = any_hovered || responses[i].hovered;
    }

    bool close = false;
    gui::Painter p = ui.painter();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const WindowControlKind kind = kinds[i];
        const gui::Response& r = responses[i];
        const gui::Vec2 centre{x0 + kCircleRadius + kCircleStep * static_cast<float>(i), cy};
        std::string_view label = labels.minimize;
        if (kind == WindowControlKind::Close) label = labels.close;
        if (kind == WindowControlKind::Maximize)
            label = maximized ? labels.restore : labels.maximize;
        ui.record(gui::widget_info(r.id, gui::Role::Button, label, ui.is_enabled(), r.rect));
        ui.on_hover_text(r, label);

        gui::Color32 fill = fill_of(kind, focused);
        if (r.is_pointer_button_down_on) fill = fill.gamma_multiply(0.8F);
        p.circle(centre, kCircleRadius, fill, gui::Stroke{});
        p.circle(centre, kCircleRadius, gui::Color32::transparent(),
                 gui::Stroke{0.75F, unmultiplied(focused ? 0x00000024 : 0x00000018)});
        if (r.has_focus) {
            p.circle(centre, 5.5F, gui::Color32::transparent(), gui::Stroke{1.5F, colors.accent});
        }
        // A focused button shows its own glyph even with no pointer near, so keyboard users can
        // tell which one they are on.
        if (any_hovered || r.has_focus) paint_glyph(p, kind, maximized, centre);

        if (!r.clicked) continue;
        switch (kind) {
            case WindowControlKind::Minimize:
                ui.ctx().send_command(gui::MinimizeWindow{});
                break;
            case WindowControlKind::Maximize:
                // Toggles against the state the caller passed in, the same one that chose the
                // label and glyph above.
                ui.ctx().send_command(gui::SetMaximized{!maximized});
                break;
            case WindowControlKind::Close:
                // No command is sent for closing; the caller gets true and decides what to do.
                close = true;
                break;
        }
    }
    return close;
}

WindowControlLabels window_control_labels(LanguageId language) {
    const CatalogRef catalog{kit_catalog_entries(), kit_catalog_translations(), language};
    // The labels fill the result by position, so this order has to match the field order of
    // WindowControlLabels.
    return {catalog.lookup("window.close"), catalog.lookup("window.minimize"),
            catalog.lookup("window.maximize"), catalog.lookup("window.restore")};
}

MenuBarColors read_menu_bar_colors(const gui::Context& ctx) {
    const gui::Visuals& v = ctx.style()->visuals;
    return {v.panel_fill, v.text_color(), v.weak_text_color_or_default(), v.selection.bg_fill,
            v.widgets.noninteractive.bg_stroke.color};
}

void start_window_drag(gui::Context& ctx) {
    ctx.send_command(gui::StartWindowDrag{});
}

gui::Response show_title_bar_drag_area(gui::Ui& ui, gui::Rect rect) {
    gui::Context& ctx = ui.ctx();
    // Not a Tab stop: the window buttons and menus are the keyboard's way.
    const gui::Response r = ui.interact(
        rect, gui::Id::from_text("vardle-titlebar-drag"),
        gui::Sense{.click = true, .drag = true, .focusable = false, .activates_on_keys = false});
    if (r.hovered) ctx.add_window_drag_area(rect);
    // A double click wins over a drag. It reads the maximized state afresh from the context, and
    // only that flag, so fullscreen plays no part in the toggle.
    if (r.double_clicked) {
        ctx.send_command(gui::SetMaximized{!read_viewport_maximized(ctx).maximized});
    } else if (r.drag_started && ctx.input().button_down(gui::PointerButton::Primary)) {
        // As with resizing, the GUI's drag is ended before the window drag is requested.
        ctx.stop_dragging();
        start_window_drag(ctx);
    }
    return r;
}

}  // namespace ondrel::ecomp
