/*
 * Assembles a whole table: it resolves theme and sizes, draws the header and a line below it, then
 * either the rows or a message for an empty table, and finally the frame around them. The column
 * widths are resolved once and shared; the header must run before the rows because a drag changes
 * those widths. The frame's height is known only after its content, so a slot for the background
 * is reserved first and filled at the end. A second entry point fits the same table, outline
 * included, into the width available.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {

namespace {

constexpr IconId kIconEmptyTable = 91;

// Centres an icon, a title and a message in a column 20 points in from either side, so a 640-point
// table gives the text 600. It takes 26 points of space above and below.
void empty_state(gui::Ui& ui, const DataTableOptions& o, const ThemeTokens& tokens, float w) {
    const float inner_w = std::max(w - 40.0F, 80.0F);
    ui.add_space(26.0F);
    gui::UiBuilder b;
    b.layout = gui::Layout::top_down(gui::Align::Center);
    b.max_rect = gui::Rect{{ui.cursor().x + 20.0F, ui.cursor().y},
                           {ui.cursor().x + 20.0F + inner_w, ui.cursor().y + 200.0F}};
    (void)ui.child(std::move(b), [&](gui::Ui& col) {
        col.set_item_spacing({col.item_spacing().x, 4.0F});
        const gui::Rect icon = col.allocate_exact_size({22.0F, 22.0F}, {}).rect;
        gui::Painter painter = col.painter();
        (void)paint_icon(kIconEmptyTable, painter, icon, tokens.text_muted);
        (void)col.label_styled(o.empty_title, {13.0F, gui::FontFamily::Proportional, {}},
                               tokens.text, gui::TextWrap::Wrap);
        (void)col.label_styled(o.empty_message, {12.0F, gui::FontFamily::Proportional, {}},
                               tokens.text_muted, gui::TextWrap::Wrap);
    });
    // Allocated, not skipped: a trailing skip would not count in the frame.
    (void)ui.allocate_space({0.0F, 26.0F});
}

}  // namespace

TableOutput show_table_body(const DataTableOptions& options, gui::Ui& ui, std::size_t row_count,
                            RowPainter rows) {
    TableOutput out;
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Id table = ui.id().with(options.id);
    const float header_h = tokens.comfortable ? 32.0F : 28.0F;
    const float row_h = options.row_height.value_or(tokens.comfortable ? 34.0F : 28.0F);
    float w = ui.available_width();
    // The NaN test comes first because clamping would not turn an undefined width into a usable
    // one. In a horizontal layout the table stays between 160 and 640 points; otherwise it takes
    // the available width.
    if (ui.layout().is_horizontal()) {
        w = std::isnan(w) ? 640.0F : std::clamp(w, 160.0F, 640.0F);
    } else {
        w = std::max(w, 160.0F);
    }
    const gui::Vec2 origin = ui.cursor();
    gui::Painter painter = ui.painter();
    // Shapes are painted in the order they are added, so this slot has to be reserved before the
    // content for the background to lie under it.
    const gui::ShapeSlot background = painter.add_placeholder();
    gui::UiBuilder b;
    b.layout = gui::Layout::top_down(gui::Align::Min);
    // The inset of 1 point leaves room for the outline. The huge height keeps the layout from
    // limiting the content, whose real height is read from the child afterwards.
    b.max_rect = gui::Rect{{origin.x + 1.0F, origin.y + 1.0F},
                           {origin.x + 1.0F + w, origin.y + 1.0F + 1e6F}};
    const gui::Response body = ui.child(std::move(b), [&](gui::Ui& inner) {
        inner.set_item_spacing({inner.item_spacing().x, 0.0F});
        // The columns share the width without the scroll bar's gutter, while the header strip and
        // the rows' area use the whole of w.
        const float content =
            options.scrollbar_gutter ? std::max(w - kTableGutter, 120.0F) : std::max(w, 120.0F);
        std::vector<float> widths =
            DataTable::resolve_column_widths(ui.ctx(), table, options.columns, content);
        // Takes the widths by reference and may change them, so the row list below must receive
        // them only after this call.
        DataTable::show_header(inner, table, tokens, options.columns, widths, w, content, header_h,
                               options.sort, out);
        const gui::Rect sep = inner.allocate_exact_size({w, 1.0F}, {}).rect;
        inner.painter().hline(sep.min.x, sep.max.x, sep.center().y, {1.0F, tokens.border});
        if (row_count > 0) {
            RowListOptions list;
            list.table_id = table;
            list.columns = options.columns;
            list.widths = widths;
            list.row_height = row_h;
            list.max_height = options.max_height;
            list.width = w;
            list.row_count = row_count;
            // Without a known total, the loaded rows count as all rows, and the row list then
            // never asks for more.
            list.total_rows = options.total_rows.value_or(row_count);
            list.load_more_threshold = options.load_more_threshold;
            list.selected_row = options.selected_row;
            list.striped = options.striped;
            list.auto_follow = options.auto_follow;
            list.scrollbar_gutter = options.scrollbar_gutter;
            // Left unset when there is no label function, in which case the row loop names rows by
            // their number.
            if (options.row_label) list.row_label = &options.row_label;
            row_list(inner, tokens, list, rows, out);
        } else {
            // Replaces the state left from earlier rows, so an old offset does not affect the
            // follow flag when rows arrive again.
            store_auto_follow(ui.ctx(), table, options.auto_follow);
            empty_state(inner, options, tokens, w);
        }
    });
    // One point wider than the content on each side: a 640-point table has a 642-point frame.
    const gui::Rect frame{origin, {origin.x + w + 2.0F, body.rect.max.y + 1.0F}};
    ui.expand_to_include(frame);
    const gui::Shadow shadow =
        tokens.dark
            ? gui::Shadow{{0, 4}, 14, 0, gui::Color32::from_rgba_premultiplied(0, 0, 0, 0x48)}
            : gui::Shadow{{0, 2}, 10, 0, gui::Color32::from_rgba_premultiplied(0, 0, 0, 0x0c)};
    // The shadow comes first so that the fill covers its inner part.
    const gui::Shape under[] = {gui::ShadowShape{frame, gui::CornerRadius::same(10), shadow},
                                gui::RectShape{frame,
                                               gui::CornerRadius::same(10),
                                               tokens.surface_raised,
                                               {},
                                               gui::StrokeKind::Inside}};
    painter.set(background, under);
    if (ui.is_rect_visible(frame)) {
        // Drawn after the content so that row backgrounds and the header do not cover the outline.
        painter.rect_stroke(
            frame, gui::CornerRadius::same(10),
            {1.0F, mix_color(tokens.surface_raised, tokens.border, tokens.dark ? 0.44F : 0.36F)},
            gui::StrokeKind::Inside);
    }
    return out;
}

// The 2 points taken off here are those the frame adds around the content. With 500 points
// available the table is laid out in 498 and its frame fills the 500. The child's vertical layout
// also means that the 640-point limit for horizontal layouts does not apply.
TableOutput show_table_body_within(const DataTableOptions& options, gui::Ui& ui,
                                   std::size_t row_count, RowPainter rows) {
    gui::UiBuilder inside;
    inside.layout = gui::Layout::top_down(gui::Align::Min);
    inside.max_rect = gui::Rect::from_min_size(
        ui.cursor(), {std::max(ui.available_width() - 2.0F, 0.0F), ui.available_size().y});
    TableOutput out;
    (void)ui.child(std::move(inside),
                   [&](gui::Ui& table) { out = show_table_body(options, table, row_count, rows); });
    return out;
}

}  // namespace ondrel::ecomp
