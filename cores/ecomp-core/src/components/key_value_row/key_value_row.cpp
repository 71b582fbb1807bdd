/*
 * Lays out one row with a muted label at the left and a value at the right, optionally closed by a
 * divider. Both public entry points end in show_row, which settles the row height before it places
 * anything, because the row is a fixed rect whose two sides are centred vertically. Plain text
 * values are measured up front for this; callers that draw the value themselves get no
 * measurement.
 */
#include "ondrel/ecomp/key_value_row.hpp"

#include <algorithm>
#include <limits>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kTextSize = 12.5F;

gui::FontId label_font() {
    return {kTextSize, gui::FontFamily::Proportional, {}};
}

// `value_height` is what the value side is known to need beforehand.
gui::Response show_row(gui::Ui& ui, std::string_view label, bool divider, float value_height,
                       gui::FunctionRef<void(gui::Ui&)> value) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    gui::UiBuilder column;
    column.layout = gui::Layout::top_down(gui::Align::Min);
    return ui.child(std::move(column), [&](gui::Ui& c) {
        const float label_height = c.ctx()
                                       .layout(label, label_font(), gui::TextWrap::None,
                                               std::numeric_limits<float>::infinity())
                                       .size.y;
        // The tallest of three wins: a comfortable row with a 15 high label and a 34 high value
        // becomes 34, not 30.
        const float height =
            std::max({key_value_row_height(tokens.comfortable), label_height, value_height});
        const gui::Rect row_rect =
            gui::Rect::from_min_size(c.cursor(), {c.available_width(), height});
        gui::UiBuilder row;
        row.max_rect = row_rect;
        row.layout = gui::Layout::left_to_right(gui::Align::Center);
        c.child(std::move(row), [&](gui::Ui& r) {
            // Claims the whole rect, so the row keeps its full width and height even when label
            // and value are small.
            r.expand_to_include(row_rect);
            r.label_styled(label, label_font(), tokens.text_muted, gui::TextWrap::None);
            gui::UiBuilder end;
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            r.child(std::move(end), value);
        });
        if (divider) paint_divider_strip(c, linear_fade(tokens.border, 0.75F));
    });
}

}  // namespace

float key_value_row_height(bool comfortable) {
    return comfortable ? 30.0F : 26.0F;
}

gui::Response show_key_value_row(gui::Ui& ui, std::string_view label, std::string_view value,
                                 bool monospace, bool divider) {
    gui::FontId font = label_font();
    if (monospace) {
        font = ui.style().font_for(gui::TextStyle::Monospace);
        font.size = kTextSize;
    }
    // Must use the font and wrap mode that the lambda below draws with, or the row height would
    // not fit the text.
    const float value_height =
        ui.ctx()
            .layout(value, font, gui::TextWrap::None, std::numeric_limits<float>::infinity())
            .size.y;
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    return show_row(ui, label, divider, value_height, [&](gui::Ui& end) {
        end.label_styled(value, font, tokens.text, gui::TextWrap::None);
    });
}

gui::Response show_key_value_row_with(gui::Ui& ui, std::string_view label, bool divider,
                                      gui::FunctionRef<void(gui::Ui&)> value) {
    // Zero means the value adds nothing to the height, so content taller than the row and label
    // does not make the row grow.
    return show_row(ui, label, divider, 0.0F, value);
}

}  // namespace ondrel::ecomp
