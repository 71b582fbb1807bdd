#pragma once

// What the text and icon buttons share: the hover fade, the held and resting
// fill, the focus ring and the colours by variant.

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp::detail {

// Primary and Danger carry light text on a strong fill.
[[nodiscard]] constexpr bool is_strong_variant(ButtonVariant variant) {
    return variant == ButtonVariant::Primary || variant == ButtonVariant::Danger;
}

// 0..1: how far the hover fill has faded in.
[[nodiscard]] float hover_amount(gui::Ui& ui, const gui::Response& response,
                                 const ThemeTokens& tokens);

// The fill for this pass: the held shade while pressed, else the hover mix.
[[nodiscard]] gui::Color32 button_fill(const ButtonColors& colours, const ThemeTokens& tokens,
                                       const gui::Response& response, bool enabled, float hover);

// The keyboard focus outline, inside the button.
void paint_button_focus(gui::Painter& painter, gui::Rect rect, std::uint8_t radius,
                        const ThemeTokens& tokens, ButtonVariant variant);

}  // namespace ondrel::ecomp::detail
