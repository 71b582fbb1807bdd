/*
 * Works out the interactive look of a button: hover_amount turns hover or focus into an eased 0 to
 * 1, which the caller passes to button_fill, and paint_button_focus adds the ring. The fade lives
 * in gui memory under the response id, so that id must stay the same between passes.
 */
#include "button_surface.hpp"

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp::detail {

namespace {

constexpr float kHoverSeconds = 0.1F;
constexpr float kHeldShade = 0.08F;
constexpr float kFocusWidth = 1.5F;

}  // namespace

float hover_amount(gui::Ui& ui, const gui::Response& response, const ThemeTokens& tokens) {
    const bool lit = ui.is_enabled() && (response.hovered || response.has_focus);
    return animate_transition(Easing::EaseOutCubic, ui.ctx(), response.id.with("hover"),
                              tokens.reduced_motion, true, kHoverSeconds, lit ? 1.0F : 0.0F)
        .value;
}

gui::Color32 button_fill(const ButtonColors& colours, const ThemeTokens& tokens,
                         const gui::Response& response, bool enabled, float hover) {
    // Pressing deepens a dark button and lightens a light one.
    if (enabled && response.is_pointer_button_down_on) {
        // Starts from the hover fill and ignores the fade, so a press shows at once.
        return shade_color(colours.hover_fill, tokens.dark, kHeldShade);
    }
    return mix_color(colours.fill, colours.hover_fill, hover);
}

void paint_button_focus(gui::Painter& painter, gui::Rect rect, std::uint8_t radius,
                        const ThemeTokens& tokens, ButtonVariant variant) {
    const gui::Color32 colour = is_strong_variant(variant) ? tokens.text : tokens.accent;
    // Shrinking by half the stroke, 0.75, puts the outer edge of the centred line on the button's
    // edge.
    painter.rect_stroke(rect.shrink(kFocusWidth / 2.0F), gui::CornerRadius::same(radius),
                        {kFocusWidth, colour}, gui::StrokeKind::Middle);
}

}  // namespace ondrel::ecomp::detail
