/*
 * Records the tooltip text of a widget and paints it once the pointer has rested there long
 * enough. The start of the rest is kept in context memory under an id derived from the widget's,
 * so show_tooltip has to be called every frame for the delay to run and the tooltip to stay up.
 */
#include <chrono>
#include <limits>

#include "context_state.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {

namespace {

constexpr Vec2 kOffset{12.0F, 18.0F};
// Limits the text only; the panel is wider by the margin on both sides.
constexpr float kMaxWidth = 360.0F;

void paint_tooltip(Context& ctx, Id id, std::string_view text, Vec2 pointer) {
    const auto style = ctx.style();
    const Visuals& v = style->visuals;
    const TooltipVisuals& look = v.tooltip;
    AreaOptions area;
    area.id = id.with("tooltip");
    area.order = Order::Tooltip;
    area.pos = pointer + kOffset;
    ctx.show_area(area, [&](Ui& ui) {
        const FontId font = look.font.value_or(style->font_for(TextStyle::Body));
        const Galley g = ctx.layout(text, font, TextWrap::Wrap, kMaxWidth);
        const Rect r = ui.allocate_space(g.size + look.margin * 2.0F);
        Painter p = ui.painter();
        p.rect(r, look.corner_radius, v.window_fill, v.window_stroke, StrokeKind::Inside);
        p.galley(r.min + look.margin, g, v.text_color());
        ui.record(
            {id.with("tooltip"), Role::Tooltip, text, std::nullopt, true, false, false, {}, r});
    });
}

}  // namespace

void Context::show_tooltip(const Response& response, std::string_view text) {
    if (text.empty() || response.id.is_none()) return;
    auto& s = *state_;
    // Taken before the append, so it marks where this text starts in the shared string.
    const std::uint32_t offset = static_cast<std::uint32_t>(s.tooltip_text.size());
    s.tooltip_text.append(text);
    s.tooltips.emplace_back(response.id,
                            PoolRange{offset, static_cast<std::uint32_t>(text.size())});

    const Id rest_id = response.id.with("tooltip-rest");
    const auto pointer = input().pointer_pos();
    // Losing the hover or pressing the primary button forgets the start, so the full delay runs
    // again.
    if (!response.hovered || !pointer || input().button_down(PointerButton::Primary)) {
        write_memory([&](Memory& m) { (void)m.remove_temp<double>(rest_id); });
        return;
    }
    const double now = input().time();
    const double since = write_memory([&](Memory& m) {
        if (const auto start = m.get_temp<double>(rest_id)) return *start;
        m.insert_temp<double>(rest_id, now);
        return now;
    });
    const double delay = style()->interaction.tooltip_delay;
    if (now - since < delay) {
        // A resting pointer sends no input, so the frame that shows the tooltip has to be
        // requested. With a delay of 0.5 s and 0.2 s rested, it is asked for in 0.3 s.
        request_repaint_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(delay - (now - since))));
        return;
    }
    paint_tooltip(*this, response.id, text, *pointer);
}

// Finds text whether or not it was painted; the first entry for an id wins. The view is good only
// until more text is appended.
std::optional<std::string_view> Context::tooltip(Id id) const {
    const auto& s = *state_;
    for (const auto& [owner, range] : s.tooltips) {
        if (owner == id) return std::string_view(s.tooltip_text).substr(range.offset, range.count);
    }
    return std::nullopt;
}

}  // namespace ondrel::gui
