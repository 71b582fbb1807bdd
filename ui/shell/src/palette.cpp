/*
 * Builds the product's colours by starting from the kit's light or dark preset and replacing the
 * tokens named here, so tokens not listed keep the preset's value.
 */
#include "ondrel/gui/color.hpp"
#include "ondrel/shell/main_window.hpp"

namespace ondrel::shell {

ecomp::ThemeTokens product_tokens(settings::ThemePreference preference, gui::Theme system) {
    using gui::Color32;
    const bool light =
        preference == settings::ThemePreference::Light ||
        (preference == settings::ThemePreference::System && system == gui::Theme::Light);
    ecomp::ThemeTokens t =
        light ? ecomp::ThemeTokens::light_preset() : ecomp::ThemeTokens::dark_preset();
    // Takes the dark value first and the light one second; swapping a pair compiles and puts the
    // wrong colour in both themes. The preset and these picks share one flag, so they cannot
    // disagree.
    const auto pick = [light](std::uint32_t dark, std::uint32_t bright) {
        return Color32::from_hex(light ? bright : dark);
    };
    t.background = pick(0x0D1015, 0xF4F6F9);
    t.surface = pick(0x13171E, 0xECF0F5);
    t.surface_raised = pick(0x1A1F29, 0xFFFFFF);
    t.text = pick(0xEEF2F8, 0x111722);
    t.text_muted = pick(0x8E98AA, 0x5E697C);
    t.border = pick(0x2A313F, 0xD6DDE7);
    t.accent = pick(0x0EA5E9, 0x0284C7);
    t.accent_strong = pick(0x38BDF8, 0x0369A1);
    t.on_accent = pick(0xFFFFFF, 0xFFFFFF);
    t.accent_subtle = pick(0x142C3A, 0xE0F2FE);
    t.hover = pick(0x202733, 0xE4EAF2);
    t.danger = pick(0xF87171, 0xD02638);
    t.success = pick(0x34D399, 0x108A5E);
    t.warning = pick(0xF5B342, 0xC2730C);
    t.comfortable = true;
    return t;
}

}  // namespace ondrel::shell
