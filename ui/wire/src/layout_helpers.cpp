/*
 * Runs a caller's body inside an area whose rectangle, layout or scroll limits are settled
 * beforehand, and supplies the card options shared by the band. Sizes come from the caller or from
 * the theme, not from what the body draws. The scroll helper is the one that changes the style of
 * the caller's own Ui, and it puts that style back afterwards.
 */
#include "layout_helpers.hpp"

#include <algorithm>
#include <memory>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/scroll_area.hpp"

namespace ondrel::wire {

void show_fixed_cell(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body) {
    // The parent gives up the space before the body runs, so the cell takes the same room whatever
    // the body draws.
    const gui::Rect cell = ui.allocate_space(size);
    gui::UiBuilder builder;
    builder.max_rect = cell;
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui inner = ui.new_child(std::move(builder));
    body(inner);
}

ecomp::CardOptions band_card_options(std::optional<float> min_height) {
    ecomp::CardOptions o;
    o.bordered = true;
    o.size = ecomp::CardSize::Compact;
    o.icon = ecomp::ICON_NONE;
    o.corner_radius = 10;
    return min_height ? o.with_min_height(*min_height) : o;
}

void show_control_row(gui::Ui& ui, gui::FunctionRef<void(gui::Ui&)> body) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // The theme's comfortable setting decides this height, so it is looked up on each call.
    const float line = ecomp::control_metrics(ecomp::ControlSize::Auto, tokens.comfortable).height;
    gui::UiBuilder row;
    row.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), line});
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(row), body);
}

void show_measured_scroll(gui::Ui& ui, std::string_view id, float max_height,
                          gui::FunctionRef<void(gui::Ui&)> content) {
    // Only the scroll area takes the analysis bars.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text(id);
    options.max_height = max_height;
    options.min_height = 0.0F;
    // Unmeasured, the area shows as much as it may.
    options.content_height = max_height;
    (void)ecomp::show_measured_scroll(ui, options,
                                      [&](gui::Ui& inner, gui::Rect) { content(inner); });
    // Without this, whatever the caller draws next in `ui` would keep the analysis scroll style.
    ui.set_style(saved);
}

}  // namespace ondrel::wire
