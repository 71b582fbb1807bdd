/*
 * Lays out wrapped text in an area on the tooltip layer, 4 points under the anchor, paints a
 * bordered box behind it and records it as a tooltip widget.
 */
#include "components/tooltip/tooltip.hpp"

#include <cmath>

namespace ondrel::ecomp {

void show_tooltip(gui::Ui& ui, gui::Id id, gui::Rect anchor, std::string_view text) {
    using namespace gui;
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const FontId font{12.0F, FontFamily::Proportional, {}};
    Context& ctx = ui.ctx();
    AreaOptions area;
    area.id = id.with("tooltip");
    area.order = Order::Tooltip;
    area.pos = {anchor.min.x, anchor.max.y + 4.0F};
    ctx.show_area(area, [&](Ui& tip) {
        const Galley g = ctx.layout(text, font, TextWrap::Wrap, 360.0F);
        // Padding is 6 points on each side and 4 above and below: a 100 by 16 galley gets a 112 by
        // 24 box.
        const Rect box = Rect::from_min_size(area.pos, {g.size.x + 12.0F, g.size.y + 8.0F});
        Painter p = tip.painter();
        p.rect(box, CornerRadius::same(5), tokens.surface_raised, Stroke{1.0F, tokens.border},
               StrokeKind::Inside);
        p.galley({box.min.x + 6.0F, box.min.y + 4.0F}, g, tokens.text);
        tip.expand_to_include(box);
        tip.record({area.id, Role::Tooltip, text, std::nullopt, true, false, false, {}, box});
    });
}

}  // namespace ondrel::ecomp
