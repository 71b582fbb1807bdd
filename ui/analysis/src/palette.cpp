/*
 * Supplies the analysis views' shared look: chart colours for dark and light themes, and a narrow
 * scroll bar that can be installed on a ui.
 */
#include "ondrel/analysis/palette.hpp"

#include <memory>

namespace ondrel::analysis {

// The colours are given by position, so both lists must keep the order of AnalysisPalette's
// fields.
AnalysisPalette analysis_palette(bool dark) {
    using gui::Color32;
    if (dark) {
        return {Color32::from_hex(0xF59E0B), Color32::from_hex(0x38BDF8),
                Color32::from_hex(0xA78BFA), Color32::from_hex(0x34D399),
                Color32::from_hex(0xF87171), Color32::from_hex(0xFBBF24),
                Color32::from_hex(0x0B0E13), Color32::from_hex(0x1D2430)};
    }
    return {Color32::from_hex(0xD97706), Color32::from_hex(0x0284C7), Color32::from_hex(0x7C3AED),
            Color32::from_hex(0x059669), Color32::from_hex(0xDC2626), Color32::from_hex(0xCA8A04),
            Color32::from_hex(0xF1F5F9), Color32::from_hex(0xD6DEE8)};
}

// Replaces the colour's own alpha instead of scaling it, so a colour that was already translucent
// can come out more opaque.
gui::Color32 with_alpha(gui::Color32 colour, std::uint8_t alpha) {
    return gui::Color32::from_rgba_unmultiplied(colour.r, colour.g, colour.b, alpha);
}

gui::ScrollStyle analysis_scroll_style() {
    gui::ScrollStyle s;
    s.floating = false;
    s.bar_width = 6.0F;
    s.handle_min_length = 12.0F;
    s.bar_inner_margin = 4.0F;
    s.bar_outer_margin = 0.0F;
    s.dormant_background_opacity = 0.0F;
    s.active_background_opacity = 0.4F;
    s.interact_background_opacity = 0.7F;
    s.dormant_handle_opacity = 0.0F;
    s.active_handle_opacity = 0.6F;
    s.interact_handle_opacity = 1.0F;
    return s;
}

void use_analysis_scroll_style(gui::Ui& ui) {
    const gui::ScrollStyle wanted = analysis_scroll_style();
    if (ui.style().spacing.scroll == wanted) return;
    // Changes a copy, because the current style may be shared with other holders, such as a caller
    // that saved the pointer to restore it later.
    auto style = std::make_shared<gui::Style>(ui.style());
    style->spacing.scroll = wanted;
    ui.set_style(std::move(style));
}

}  // namespace ondrel::analysis
