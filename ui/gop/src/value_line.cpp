/*
 * Draws a key and value row through the shared row helper, supplying its own value label so that a
 * long text is cut instead of wrapped.
 */
#include "value_line.hpp"

#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/theme.hpp"

namespace ondrel::gop {

void show_value_line_row(gui::Ui& ui, std::string_view label, std::string_view value,
                         bool divider) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // This is a copy, so the new size does not alter the style.
    gui::FontId font = ui.style().font_for(gui::TextStyle::Monospace);
    font.size = 12.0F;
    (void)ecomp::show_key_value_row_with(ui, label, divider, [&](gui::Ui& end) {
        (void)end.label_styled(value, font, tokens.text, gui::TextWrap::Elide);
    });
}

}  // namespace ondrel::gop
