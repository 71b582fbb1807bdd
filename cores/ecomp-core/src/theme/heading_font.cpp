/*
 * Picks a heading font at the caller's size: the style's override wins, then its Heading entry,
 * then Body, then a default FontId, and only the size is replaced.
 */
#include "ondrel/ecomp/heading_font.hpp"

namespace ondrel::ecomp {

gui::FontId heading_font_id(const gui::Ui& ui, float size) {
    const gui::Style& style = ui.style();
    gui::FontId font;
    if (style.override_font_id) {
        font = *style.override_font_id;
    } else if (const gui::FontId* heading = style.text_style(gui::TextStyle::Heading)) {
        font = *heading;
    } else if (const gui::FontId* body = style.text_style(gui::TextStyle::Body)) {
        font = *body;
    }
    font.size = size;
    return font;
}

}  // namespace ondrel::ecomp
