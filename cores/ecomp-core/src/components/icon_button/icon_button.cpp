/*
 * Shows a clickable icon button with an optional selected state, status dot and tooltip. The
 * metrics fix the size before space is allocated, and the response from that allocation drives
 * hover, fill and focus. Painting runs fill, icon, dot, focus and happens only in view, whereas
 * recording and the tooltip call do not depend on visibility.
 */
#include "ondrel/ecomp/icon_button.hpp"

#include <algorithm>

#include "../button/button_surface.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/tone_color.hpp"

namespace ondrel::ecomp {

namespace {

// The inset equals the halo's radius, so the dot's surround cannot cross the button's top or right
// edge.
constexpr float kDotInset = 4.0F;
constexpr float kDotOverhang = 0.5F;
constexpr float kHaloRadius = 4.0F;
constexpr float kDotRadius = 2.75F;

}  // namespace

// The zero in each case is overwritten after the switch by a corner radius chosen from the height
// alone: 7 for the 34-high Large, 6 for the rest.
IconButtonMetrics icon_button_metrics(IconButtonSize size, bool comfortable) {
    IconButtonMetrics m;
    switch (size) {
        case IconButtonSize::Small:
            m = {24.0F, 24.0F, 14.0F, 0};
            break;
        case IconButtonSize::Medium:
            m = {28.0F, 28.0F, 16.0F, 0};
            break;
        case IconButtonSize::Toolbar:
            m = {30.0F, 26.0F, 15.5F, 0};
            break;
        case IconButtonSize::Large:
            m = {34.0F, 34.0F, 16.5F, 0};
            break;
        case IconButtonSize::Auto:
        default:
            m = comfortable ? IconButtonMetrics{28.0F, 28.0F, 16.0F, 0}
                            : IconButtonMetrics{24.0F, 24.0F, 14.5F, 0};
            break;
    }
    m.corner_radius = m.height >= 32.0F ? 7 : 6;
    return m;
}

gui::Response show_icon_button(gui::Ui& ui, const IconButtonOptions& options) {
    return show_icon_button_inner(ui, options);
}

gui::Response show_icon_button_inner(gui::Ui& ui, const IconButtonOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const IconButtonMetrics m = icon_button_metrics(options.size, tokens.comfortable);
    const bool enabled = ui.is_enabled();
    const gui::Response response =
        ui.allocate_exact_size({m.width, m.height}, gui::Sense::clickable());
    // Selection is recorded as true or left out, never as false.
    ui.record(
        gui::widget_info(response.id, gui::Role::Button, options.tooltip, enabled, response.rect),
        options.selected ? std::optional<bool>(true) : std::nullopt);

    const gui::Rect rect = response.rect;
    if (ui.is_rect_visible(rect)) {
        gui::Painter painter = ui.widget_painter();
        const float t = detail::hover_amount(ui, response, tokens);
        const ButtonColors colours = button_colors(tokens, options.variant, options.selected);
        // A resting ghost icon stays quiet until hovered.
        const gui::Color32 icon_colour =
            options.variant == ButtonVariant::Ghost && !options.selected
                ? mix_color(tokens.text_muted, tokens.text, t)
                : colours.text;
        const gui::Color32 fill = detail::button_fill(colours, tokens, response, enabled, t);
        if (fill.a != 0) {
            painter.rect_filled(rect, gui::CornerRadius::same(m.corner_radius), fill);
        }
        const gui::Rect icon =
            gui::Rect::from_center_size(rect.center(), {m.icon_size, m.icon_size});
        (void)paint_icon(options.icon, painter, icon, icon_colour);
        if (options.dot != Tone::None) {
            // The centre lies half a point right of and below the icon's top right corner unless
            // the inset holds it in. A Small button at the origin has its icon from 5 to 19, so
            // the dot goes to 19.5, 5.5.
            const gui::Vec2 c{std::min(rect.max.x - kDotInset, icon.max.x + kDotOverhang),
                              std::max(rect.min.y + kDotInset, icon.min.y + kDotOverhang)};
            // The wider surface-coloured disc goes first and leaves a ring of 1.25 between the dot
            // and the icon beneath.
            painter.circle(c, kHaloRadius, tokens.surface, {});
            painter.circle(c, kDotRadius, tone_color(tokens, options.dot, AccentShade::Accent), {});
        }
        if (response.has_focus) {
            detail::paint_button_focus(painter, rect, m.corner_radius, tokens, options.variant);
        }
    }
    ui.on_hover_text(response, options.tooltip);
    return response;
}

}  // namespace ondrel::ecomp
