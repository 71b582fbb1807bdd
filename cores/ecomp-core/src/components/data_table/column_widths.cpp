/*
 * Splits a table's width among its columns and keeps a stored layout in step when the table is
 * resized. resolve_column_widths uses the widths in gui memory if they fit the columns, handing a
 * change in space to one flex column, and otherwise computes a fresh layout, which it does not
 * store.
 */
#include <algorithm>
#include <cmath>

#include "column_widths_internal.hpp"
#include "ondrel/ecomp/data_table.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kAvailableTolerance = 0.5F;

float base_width(const ColumnSpec& c) {
    if (const auto* fixed = std::get_if<FixedWidth>(&c.width)) {
        return std::max(fixed->width, kColumnMinBase);
    }
    return std::max(std::get<FlexWidth>(c.width).min, kColumnMinBase);
}

}  // namespace

gui::Id column_widths_id(gui::Id table_id) {
    return table_id.with("col-widths");
}

std::vector<float> fresh_column_layout(std::span<const ColumnSpec> columns, float available) {
    std::vector<float> widths;
    widths.reserve(columns.size());
    float base_total = 0.0F;
    float weight_total = 0.0F;
    for (const ColumnSpec& c : columns) {
        widths.push_back(base_width(c));
        base_total += widths.back();
        if (const auto* flex = std::get_if<FlexWidth>(&c.width)) {
            weight_total += std::max(flex->weight, 0.0F);
        }
    }
    // With no spare space or no weight to share it by, widths only shrink: bases of 100 and 200 in
    // 150 become 50 and 100, below their minimums. The inner max avoids dividing by zero.
    if (base_total >= available || weight_total <= 0.0F) {
        const float scale = std::min(available / std::max(base_total, 1.0F), 1.0F);
        for (float& w : widths) w *= scale;
        return widths;
    }
    const float spare = available - base_total;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (const auto* flex = std::get_if<FlexWidth>(&columns[k].width)) {
            // With 400 available, bases 100, 60 and 60, and weights 1 and 2 on the last two, the
            // spare 180 gives 100, 120 and 180.
            widths[k] += spare * std::max(flex->weight, 0.0F) / weight_total;
        }
    }
    return widths;
}

bool absorb_in_last_flex(std::span<const ColumnSpec> columns, std::span<float> widths,
                         std::optional<std::size_t> skip, float delta) {
    const std::size_t n = std::min(columns.size(), widths.size());
    for (std::size_t k = n; k-- > 0;) {
        if (skip == k) continue;
        const auto* flex = std::get_if<FlexWidth>(&columns[k].width);
        if (flex == nullptr) continue;
        const float floor = std::max(flex->min, kColumnMinDragged);
        // A shrink beyond the floor is not passed on to another column, so the total can then
        // exceed the space.
        const float want = widths[k] + delta;
        // std::max would keep a NaN width; a broken width becomes the floor.
        widths[k] = std::isnan(want) || want < floor ? floor : want;
        return true;
    }
    return false;
}

std::vector<float> DataTable::resolve_column_widths(gui::Context& ctx, gui::Id table_id,
                                                    std::span<const ColumnSpec> columns,
                                                    float content_width) {
    if (columns.empty()) return {};
    const gui::Id state_id = column_widths_id(table_id);
    auto state = ctx.get_temp<ColumnWidthState>(state_id);
    if (!state || state->widths.size() != columns.size()) {
        return fresh_column_layout(columns, content_width);
    }
    const float d = content_width - state->available_width;
    // Within the tolerance the stored reference is left alone, so small changes add up against it
    // until they count.
    if (std::abs(d) <= kAvailableTolerance) return std::move(state->widths);
    (void)absorb_in_last_flex(columns, state->widths, std::nullopt, d);
    state->available_width = content_width;
    std::vector<float> widths = state->widths;
    ctx.insert_temp(state_id, std::move(*state));
    return widths;
}

}  // namespace ondrel::ecomp
