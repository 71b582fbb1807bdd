/*
 * Draws the pieces the dock's cards are built from: title rows, row boxes, elided lines, control
 * rows and status colours. Text is laid out first, cut to the room at hand, and then painted by
 * hand into a rectangle. Regions made with new_child leave the parent's cursor in place, which
 * lets a badge share a row with its title and a box learn its height from its content. Nothing is
 * kept between calls.
 */
#include "dock_widgets.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::wall {
namespace {

constexpr gui::Vec2 kRowMargin{8.0F, 6.0F};
constexpr std::uint8_t kRowRadius = 6;
constexpr float kTitleSize = 12.5F;

}  // namespace

void show_dock_title_row(gui::Ui& ui, std::string_view title, std::optional<TitleBadge> badge) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const gui::FontId font = ecomp::heading_font_id(ui, kTitleSize);
    // Four points under the style's control height but at least 20: 28 gives 24, 22 gives 20.
    const float height = std::max(ui.style().spacing.interact_size.y - 4.0F, 20.0F);
    gui::UiBuilder row;
    row.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), height});
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    ui.child(std::move(row), [&](gui::Ui& r) {
        // The badge first, in a region over the whole row that does not move
        // the cursor, so the title knows the room left and is cut before it.
        float badge_width = 0.0F;
        if (badge) {
            gui::UiBuilder end;
            end.max_rect = r.max_rect();
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            gui::Ui e = r.new_child(std::move(end));
            // The extra 8 is the gap between title and badge; without a badge the title gets the
            // whole row.
            badge_width = ecomp::show_badge(e, {badge->text, badge->tone}).rect.width() + 8.0F;
        }
        // A row of 240 with a badge 30 wide leaves 240 - 38 = 202. The clamp covers a badge wider
        // than the row.
        const float room = std::max(r.max_rect().width() - badge_width, 0.0F);
        const gui::Galley galley = r.ctx().layout(title, font, gui::TextWrap::Elide, room);
        const gui::Response label =
            r.allocate_exact_size({galley.size.x, r.max_rect().height()}, gui::Sense::hover());
        r.painter().galley({label.rect.min.x, label.rect.center().y - galley.size.y * 0.5F}, galley,
                           tokens.text);
        // Records the title in full, even when the painted text was cut.
        r.record(gui::widget_info(label.id, gui::Role::Label, title, true, label.rect));
    });
}

gui::Response show_row_box(gui::Ui& ui, const RowBoxLook& look,
                           gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    // Holds the box's place in the paint order before the body draws. Its height is known only
    // afterwards, and a shape added then would cover the content.
    const gui::ShapeSlot slot = painter.add_placeholder();
    const gui::Vec2 inset{kRowMargin.x + 1.0F, kRowMargin.y + 1.0F};
    // At least both insets, 18 points, so the content width below cannot go negative.
    const float width = std::max(ui.available_width(), 2.0F * inset.x);
    const gui::Vec2 origin = ui.cursor() + inset;
    gui::UiBuilder builder;
    builder.max_rect = gui::Rect::from_min_size(
        origin, {width - 2.0F * inset.x, std::max(ui.available_size().y - 2.0F * inset.y, 0.0F)});
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui inner = ui.new_child(std::move(builder));
    body(inner);
    const gui::Rect used = inner.min_rect();
    // The parent's cursor has not moved since `origin` was taken, so the box starts one inset
    // before the content. It ends one inset below the lowest point the content reached.
    const gui::Rect outer{ui.cursor(), {ui.cursor().x + width, used.max.y + inset.y}};
    const std::array<gui::Shape, 1> box{gui::RectShape{outer, gui::CornerRadius::same(kRowRadius),
                                                       look.fill, gui::Stroke{1.0F, look.outline},
                                                       gui::StrokeKind::Inside}};
    // Out of view the placeholder stays unfilled, but the space is still allocated below, so later
    // rows keep their places.
    if (ui.is_rect_visible(outer)) painter.set(slot, box);
    return ui.allocate_rect(outer, gui::Sense::hover());
}

void show_elided_line(gui::Ui& ui, std::string_view text, const gui::FontId& font,
                      gui::Color32 colour) {
    const float width = std::max(ui.available_width(), 0.0F);
    const gui::Galley galley = ui.ctx().layout(text, font, gui::TextWrap::Elide, width);
    // Takes the whole width even for a short text, so the line's rectangle does not depend on its
    // content.
    const gui::Response line = ui.allocate_exact_size({width, galley.size.y}, gui::Sense::hover());
    ui.widget_painter().galley(line.rect.min, galley, colour);
    ui.record(gui::widget_info(line.id, gui::Role::Label, text, ui.is_enabled(), line.rect));
}

void show_control_row(gui::Ui& ui, float gap, gui::FunctionRef<void(gui::Ui&)> body) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const float height =
        ecomp::control_metrics(ecomp::ControlSize::Small, tokens.comfortable).height;
    gui::UiBuilder row;
    row.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), height});
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    ui.child(std::move(row), [&](gui::Ui& r) {
        r.set_item_spacing({gap, r.item_spacing().y});
        body(r);
    });
}

// Paints only: allocating `rect` and recording the text are left to the caller.
void paint_two_line_column(gui::Ui& ui, gui::Rect rect, const ColumnLine& first,
                           const ColumnLine& second) {
    const float width = rect.width();
    const gui::Galley top = ui.ctx().layout(first.text, first.font, gui::TextWrap::Elide, width);
    const gui::Galley bottom =
        ui.ctx().layout(second.text, second.font, gui::TextWrap::Elide, width);
    const float y = rect.center().y - (top.size.y + 1.0F + bottom.size.y) * 0.5F;
    gui::Painter painter = ui.widget_painter();
    painter.galley({rect.min.x, y}, top, first.colour);
    painter.galley({rect.min.x, y + top.size.y + 1.0F}, bottom, second.colour);
}

void with_enabled(gui::Ui& ui, bool enabled, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder builder;
    // The body is passed on either way; only this flag differs, so switched-off controls are not
    // left out of the layout.
    builder.disabled = !enabled;
    ui.child(std::move(builder), body);
}

gui::Color32 status_dot_colour(live::WatchStatus status, const ecomp::ThemeTokens& tokens) {
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    switch (status) {
        case live::WatchStatus::Connecting:
            return tokens.accent;
        case live::WatchStatus::Live:
            return palette.emerald;
        case live::WatchStatus::Reconnecting:
            return palette.amber;
        case live::WatchStatus::Error:
            return palette.red;
        case live::WatchStatus::Standby:
            // Falls to the muted colour below. With no default label, the compiler can warn when a
            // new status is left out of the switch.
            break;
    }
    return tokens.text_muted;
}

}  // namespace ondrel::wall
