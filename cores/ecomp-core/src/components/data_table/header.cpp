/*
 * Draws the strip of column titles above a table and handles its two interactions: dragging the
 * edge between two columns to resize them, and clicking a title to ask for a sort. One pass runs
 * from left to right. A drag changes the caller's width vector in place, so rows laid out from
 * that vector afterwards follow in the same frame. A sort is only reported in the output;
 * reordering the rows is left to the caller. Changed widths go to the context's temporary memory
 * after the pass, under an id derived from the table.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "column_widths_internal.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {

namespace {

// Half the width of the grab zone that straddles a column edge. The title cells on both sides give
// up the same 4 points, so a press near the edge goes to the handle and not to the title.
constexpr float kHandleHalf = 4.0F;
// Pointer movement up to this size is ignored, so a handle that is held still does not cause the
// widths to be stored again.
constexpr float kDragDeadZone = 0.01F;
constexpr float kArrowWidth = 14.0F;
constexpr IconId kIconSortedAscending = 4;
constexpr IconId kIconSortedDescending = 5;
constexpr IconId kIconSortable = 92;

// Anything but Ascending gives Ascending, so the result is never None.
SortDirection opposite(SortDirection d) {
    return d == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
}

}  // namespace

void DataTable::show_header(gui::Ui& ui, gui::Id table_id, const ThemeTokens& tokens,
                            std::span<const ColumnSpec> columns, std::vector<float>& widths,
                            float table_width, float content_width, float header_height,
                            TableSort sort, TableOutput& output) {
    const gui::Rect header = ui.allocate_exact_size({table_width, header_height}, {}).rect;
    gui::Painter painter = ui.painter();
    if (ui.is_rect_visible(header)) {
        painter.rect_filled(header, gui::CornerRadius{10, 10, 0, 0}, tokens.surface);
        const float y = header.max.y - 0.5F;
        painter.hline(header.min.x, header.max.x, y, {1.0F, tokens.border});
    }
    // A widths list shorter than the columns is walked only as far as it goes.
    const std::size_t n = std::min(columns.size(), widths.size());
    // The background and bottom line are drawn by now, so a table without columns still shows an
    // empty strip. Below this point there is at least one column.
    if (n == 0) return;

    const bool enabled = ui.is_enabled();
    const float top = header.min.y;
    const float bottom = header.max.y;
    const float middle = top + header_height / 2.0F;
    const gui::FontId title_font{11.5F, gui::FontFamily::Proportional, {}};
    bool reset = false;
    bool changed = false;
    float x = header.min.x;
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnSpec& column = columns[i];
        // Measured against n and not the column count, so with a short widths list the last column
        // drawn is the one without a handle.
        const bool last = i + 1 == n;
        // The edge before this frame's drag. The handle is hit-tested here, while everything
        // painted uses the edge after the drag.
        const float x_right = x + widths[i];

        bool handle_hovered = false;
        bool handle_dragged = false;
        if (!last) {
            const gui::Rect handle_rect{{x_right - kHandleHalf, top},
                                        {x_right + kHandleHalf, bottom}};
            const gui::Response handle = ui.interact(
                handle_rect, table_id.with("col-resize").with(i), gui::Sense{true, true, false});
            handle_hovered = handle.hovered;
            handle_dragged = handle.dragged;
            if (enabled && (handle.hovered || handle.dragged)) {
                ui.ctx().set_cursor(gui::CursorIcon::ResizeHorizontal);
            }
            // A double click wins over a drag in the same frame. It only sets a flag, because
            // replacing the widths here would mix old and new widths within one pass.
            if (enabled && handle.double_clicked) {
                reset = true;
            } else if (enabled && handle.dragged) {
                const float dx = handle.drag_delta.x;
                if (std::abs(dx) > kDragDeadZone) {
                    const float resized =
                        std::clamp(widths[i] + dx, kColumnMinDragged, kColumnMaxDragged);
                    // Taken from the clamped width and not from the pointer movement, so the
                    // flexible column is asked to give up only what this one gained. A column 5
                    // points below its maximum that is dragged by 20 passes on 5.
                    const float delta = resized - widths[i];
                    widths[i] = resized;
                    changed = true;
                    (void)absorb_in_last_flex(columns.first(n), std::span(widths).first(n), i,
                                              -delta);
                }
            }
        }
        // The column's right edge as dragged this frame.
        const float edge = x + widths[i];

        const float pad_left = i == 0 ? 0.0F : kHandleHalf;
        const float pad_right = last ? 0.0F : kHandleHalf;
        // The min and max keep both sides between the column's own edges when the column is
        // narrower than its margins.
        const gui::Rect cell_rect{{std::min(edge, x + pad_left), top},
                                  {std::max(x, edge - pad_right), bottom}};
        const bool clickable = enabled && column.sortable;
        const gui::Response cell = ui.interact(cell_rect, table_id.with("hdr").with(i),
                                               clickable ? gui::Sense::clickable() : gui::Sense{});
        ui.record(gui::widget_info(cell.id, column.sortable ? gui::Role::Button : gui::Role::Label,
                                   column.title, enabled, cell_rect));

        const bool is_sorted = sort.column == i && sort.direction != SortDirection::None;
        // A frame in which this column's handle is dragged does not count as a click on its title.
        if (clickable && cell.clicked && !handle_dragged) {
            // A first click on a column asks for Ascending and a click on the sorted one flips it,
            // so clicking never asks for an unsorted table.
            output.sort_request = {i,
                                   is_sorted ? opposite(sort.direction) : SortDirection::Ascending};
        }

        const gui::Rect column_rect{{x, top}, {edge, bottom}};
        // Only painting is skipped for a column out of view. Its interactions have already run,
        // and x still advances below, so later columns keep their places.
        if (ui.is_rect_visible(column_rect)) {
            const bool cell_hover = cell.hovered && !handle_hovered;
            if (column.sortable && cell_hover && enabled) {
                painter.rect_filled(column_rect.shrink(2.0F), gui::CornerRadius::same(5),
                                    linear_fade(tokens.accent_subtle, 0.55F));
                ui.ctx().set_cursor(gui::CursorIcon::PointingHand);
            }
            const bool show_arrow = column.sortable && (cell_hover || is_sorted);
            const float a = show_arrow ? kArrowWidth : 0.0F;
            // The title gets what is left after the 8-point insets and the arrow: a 100-point
            // column with an arrow leaves 100 - 16 - 14 = 70. Narrow columns still pass at least
            // 8.
            const gui::Galley title =
                ui.ctx().layout(column.title, title_font, gui::TextWrap::Elide,
                                std::max(widths[i] - 16.0F - a, 8.0F));
            const float g = title.size.x;
            float x_text = x + 8.0F;
            if (column.align == ColumnAlign::Center) {
                // Title and arrow are centred as one block. For a column from 100 to 220 with a
                // 50-point title and a 14-point arrow, the text starts at 160 - 32 = 128.
                x_text = (x + edge) / 2.0F - (g + a) / 2.0F;
            } else if (column.align == ColumnAlign::Right) {
                x_text = std::max(x + 8.0F, edge - 8.0F - a - g);
            }
            if (!column.title.empty()) {
                painter.galley({x_text, middle - title.size.y / 2.0F}, title,
                               is_sorted ? tokens.text : tokens.text_muted);
            }
            if (show_arrow) {
                // The 12-point square normally starts 2 points after the title. The limit of 7
                // keeps it 1 point inside the column's edge.
                const float x_a = std::min(edge - 7.0F, x_text + g + 8.0F);
                const gui::Rect square = gui::Rect::from_center_size({x_a, middle}, {12.0F, 12.0F});
                if (is_sorted) {
                    const IconId icon = sort.direction == SortDirection::Ascending
                                            ? kIconSortedAscending
                                            : kIconSortedDescending;
                    (void)paint_icon(icon, painter, square, tokens.accent_strong);
                } else {
                    (void)paint_icon(kIconSortable, painter, square, tokens.text_muted);
                }
            }
            if (!last) {
                const bool active = handle_hovered || handle_dragged;
                const float t = active ? 4.0F : 7.0F;
                const gui::Stroke stroke =
                    active ? gui::Stroke{2.0F, tokens.accent}
                           : gui::Stroke{1.0F, linear_fade(tokens.border, 0.65F)};
                painter.vline(edge, top + t, bottom - t, stroke);
            }
        }
        x = edge;
    }

    const gui::Id state_id = column_widths_id(table_id);
    // A reset takes precedence over a drag and removes the stored state instead of overwriting it,
    // so no dragged widths stay behind. The fresh layout is made for the content width, which can
    // be smaller than the strip.
    if (reset) {
        widths = fresh_column_layout(columns, content_width);
        ui.ctx().write_memory(
            [&](gui::Memory& m) { (void)m.remove_temp<ColumnWidthState>(state_id); });
    } else if (changed) {
        // The content width is stored beside the widths as the width they were made for.
        ui.ctx().insert_temp(state_id, ColumnWidthState{widths, content_width});
    }
}

}  // namespace ondrel::ecomp
