#include "layout_helpers.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::wire {

gui::Response show_box(gui::Ui& ui, const BoxLook& look, const BoxSize& size,
                       gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    const gui::ShapeSlot slot = painter.add_placeholder();
    const gui::Margin& m = look.margin;
    const gui::Vec2 origin = ui.cursor();
    const gui::Vec2 available = ui.available_size();
    const float outer_width = std::max(size.width.value_or(available.x), m.left + m.right);
    const float inner_width = outer_width - m.left - m.right;
    const float inner_height = std::max(size.height.value_or(available.y) - m.top - m.bottom, 0.0F);
    const gui::Rect inner_rect = gui::Rect::from_min_size({origin.x + m.left, origin.y + m.top},
                                                          {inner_width, inner_height});

    gui::UiBuilder builder;
    builder.max_rect = inner_rect;
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    if (size.height) builder.clip_rect = inner_rect;
    gui::Ui inner = ui.new_child(std::move(builder));
    inner.expand_to_include(gui::Rect::from_min_size(inner_rect.min, {inner_width, 0.0F}));
    body(inner);
    gui::Rect content = inner.min_rect();
    content.max.x = inner_rect.max.x;
    if (size.height) content.max.y = inner_rect.max.y;
    const gui::Rect outer{{content.min.x - m.left, content.min.y - m.top},
                          {content.max.x + m.right, content.max.y + m.bottom}};
    if (ui.is_rect_visible(outer)) {
        const gui::Shape shape = gui::RectShape{
            outer, gui::CornerRadius::same(static_cast<std::uint8_t>(look.radius)), look.fill,
            gui::Stroke{look.outline.a == 0 ? 0.0F : 1.0F, look.outline}, gui::StrokeKind::Inside};
        painter.set(slot, std::span<const gui::Shape>(&shape, 1));
    }
    return ui.allocate_rect(outer, gui::Sense::hover());
}

void show_fixed_cell(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body) {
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
    const float line = ecomp::control_metrics(ecomp::ControlSize::Auto, tokens.comfortable).height;
    gui::UiBuilder row;
    row.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), line});
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(row), body);
}

void show_wrap_row(gui::Ui& ui, std::string_view id, gui::Vec2 spacing, float line_height,
                   std::size_t count, gui::FunctionRef<void(gui::Ui&, std::size_t)> item) {
    const gui::Id widths_id = ui.make_id(id);
    std::vector<float> widths =
        ui.ctx().get_temp<std::vector<float>>(widths_id).value_or(std::vector<float>{});
    widths.resize(count, 0.0F);
    const gui::Vec2 origin = ui.cursor();
    const float right = origin.x + std::max(ui.available_width(), 0.0F);
    float x = origin.x;
    float y = origin.y;
    for (std::size_t i = 0; i < count; ++i) {
        if (x > origin.x && x + widths[i] > right) {
            x = origin.x;
            y += line_height + spacing.y;
        }
        gui::UiBuilder builder;
        builder.id_salt = widths_id.with(i);
        builder.max_rect = gui::Rect{{x, y}, {std::max(right, x), y + line_height}};
        builder.layout = gui::Layout::left_to_right(gui::Align::Center);
        gui::Ui line = ui.new_child(std::move(builder));
        item(line, i);
        widths[i] = line.min_rect().width();
        x += widths[i] + spacing.x;
    }
    ui.ctx().insert_temp(widths_id, std::move(widths));
    (void)ui.allocate_space({right - origin.x, y + line_height - origin.y});
}

void show_measured_scroll(gui::Ui& ui, std::string_view id, float max_height,
                          gui::FunctionRef<void(gui::Ui&)> content) {
    const gui::Id height_id = ui.make_id(id).with("content-height");
    const float measured = ui.ctx().get_temp<float>(height_id).value_or(0.0F);
    // Only the scroll area takes the analysis bars.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text(id);
    options.max_height = max_height;
    options.min_height = 0.0F;
    options.content_height = measured;
    float used = measured;
    (void)gui::show_scroll_area(ui, options, [&](gui::Ui& inner, gui::Rect) {
        const float top = inner.cursor().y;
        content(inner);
        used = inner.min_rect().max.y - top;
    });
    ui.set_style(saved);
    ui.ctx().insert_temp(height_id, std::max(used, 0.0F));
}

}  // namespace ondrel::wire
