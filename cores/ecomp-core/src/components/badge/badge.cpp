/*
 * Draws a short text on a faint rounded wash of its own colour. The text is laid out first because
 * its size, plus padding, is the size to allocate: a 40 by 13 text takes 54 by 19. Painting is
 * skipped when the badge is out of view, but the accessibility record is written either way.
 */
#include "ondrel/ecomp/badge.hpp"

#include <limits>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/tone_color.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kTextSize = 11.0F;
constexpr gui::Vec2 kPadding{7.0F, 3.0F};
constexpr std::uint8_t kRadius = 6;
constexpr std::uint8_t kWashAlpha = 20;

}  // namespace

gui::Response show_badge(gui::Ui& ui, const BadgeOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Color32 colour = tone_color(tokens, options.tone, AccentShade::Strong);
    const gui::FontId font{kTextSize, gui::FontFamily::Proportional, {}};
    const gui::Galley text = ui.ctx().layout(options.text, font, gui::TextWrap::None,
                                             std::numeric_limits<float>::infinity());
    const gui::Response response =
        ui.allocate_exact_size(text.size + kPadding * 2.0F, gui::Sense::hover());
    const gui::Rect rect = response.rect;
    if (ui.is_rect_visible(rect)) {
        gui::Painter painter = ui.painter();
        // The wash reuses the text's tone at a low alpha, so the two follow the theme together.
        painter.rect_filled(
            rect, gui::CornerRadius::same(kRadius),
            gui::Color32::from_rgba_unmultiplied(colour.r, colour.g, colour.b, kWashAlpha));
        painter.galley(rect.center() - text.size * 0.5F, text, colour);
    }
    ui.record(gui::widget_info(response.id, gui::Role::Label, options.text, ui.is_enabled(), rect));
    return response;
}

}  // namespace ondrel::ecomp
