#include <algorithm>
#include <cmath>
#include <numeric>

#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/gui/scroll_area.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kGutter = 13.0F;  // bar 8, inner margin 3, outer margin 2
constexpr float kScrollStrip = 24.0F;
constexpr IconId kIconEmptyTable = 91;

struct ListArgs {
    gui::Id table;
    const ThemeTokens* tokens;
    const DataTableOptions* options;
    std::span<const float> widths;
    float row_height;
    float width;
    std::size_t row_count;
    RowPainter rows;
    TableOutput* out;
};

void row_loop(gui::Ui& ui, const ListArgs& a, RowRange range, bool& row_focused) {
    ui.skip_auto_ids(range.start);
    a.out->first_visible_row = range.start;
    a.out->visible_end = range.end;
    const std::uint64_t total =
        std::max<std::uint64_t>(a.options->total_rows.value_or(a.row_count), a.row_count);
    if (total > a.row_count && range.end + a.options->load_more_threshold >= a.row_count) {
        a.out->wants_more_rows = true;
    }
    ui.set_item_spacing({ui.item_spacing().x, 0.0F});
    const float gutter = a.options->scrollbar_gutter ? kGutter : 0.0F;
    const float sum = std::accumulate(a.widths.begin(), a.widths.end(), 0.0F);
    const float row_width =
        std::max({sum, ui.available_width(), std::max(a.width - gutter - 2.0F, 120.0F)});
    const std::size_t n = std::min(a.options->columns.size(), a.widths.size());
    std::vector<ColumnLayout> layout(n);
    for (std::size_t i = range.start; i < range.end; ++i) {
        const gui::Response r =
            ui.allocate_exact_size({row_width, a.row_height}, gui::Sense::clickable());
        const bool selected = a.options->selected_row == i;
        const std::string label =
            a.options->row_label ? a.options->row_label(i) : "Row " + std::to_string(i + 1);
        ui.record(gui::widget_info(r.id, gui::Role::ListItem, label, ui.is_enabled(), r.rect),
                  selected);
        if (r.has_focus) row_focused = true;
        if (ui.is_enabled() && r.clicked) a.out->selected_row = i;
        if (ui.is_enabled() && r.double_clicked) a.out->activated_row = i;
        if (ui.is_rect_visible(r.rect)) {
            paint_table_row_background(ui, r.rect, i, a.row_count, selected, r.hovered, r.has_focus,
                                       a.options->striped, *a.tokens);
        }
        float x = r.rect.min.x;
        for (std::size_t k = 0; k < n; ++k) {
            layout[k] = {x, x + a.widths[k], a.options->columns[k].align};
            x += a.widths[k];
        }
        gui::UiBuilder builder;
        builder.id_salt = gui::Id().with("row").with(static_cast<std::uint64_t>(i));
        builder.max_rect = r.rect;
        gui::Ui row_ui = ui.new_child(std::move(builder));
        TableRow row(row_ui, layout, r.rect, *a.tokens);
        a.rows(i, row);
    }
}

void row_list(gui::Ui& ui, const ListArgs& a) {
    const DataTableOptions& o = *a.options;
    gui::Context& ctx = ui.ctx();
    const float p = a.row_height + ui.item_spacing().y;
    const float content_h =
        std::max(static_cast<float>(a.row_count) * p - ui.item_spacing().y, 0.0F);
    const gui::Rect list{ui.cursor(), ui.cursor() + gui::Vec2{a.width, o.max_height}};
    const gui::Rect strip{{std::max(list.min.x, list.min.x + a.width - kScrollStrip), list.min.y},
                          list.max};
    const std::optional<RowListState> stored = load_row_list_state(ctx, a.table);
    bool following = o.auto_follow && (!stored || !stored->auto_follow || stored->following);
    gui::InputFrame& input = ctx.input();
    const bool over = pointer_in_rect(input, list.intersect(ui.clip_rect()));
    const bool up = over && wheel_scrolled_up(input);
    const bool down = over && wheel_scrolled_down(input);
    const gui::Id dragged = ctx.dragged_id();
    const bool grab = (stored && stored->scrollbar_id != 0 &&
                       dragged == gui::Id::from_value(stored->scrollbar_id)) ||
                      pointer_in_rect(input, strip);
    if (up) {
        following = false;
    } else if (o.auto_follow && (grab || following) && input.pending_scroll().y > 0.0F) {
        input.set_pending_scroll({input.pending_scroll().x, 0.0F});
    }
    gui::ScrollAreaOptions so;
    so.id = a.table.with("rows-scroll");
    so.max_height = o.max_height;
    so.content_height = content_h;
    so.shrink_to_content = !o.scrollbar_gutter;
    so.stick_to_end = o.auto_follow && following;
    const float v = std::max(std::min(o.max_height, ui.available_size().y), 64.0F);
    if (o.auto_follow && following && !grab) so.forced_offset = std::max(content_h - v, 0.0F);
    bool row_focused = false;
    const gui::ScrollAreaOutput scrolled =
        gui::show_scroll_area(ui, so, [&](gui::Ui& inner, gui::Rect viewport) {
            const RowRange range =
                visible_row_range(viewport.min.y, viewport.max.y, p, a.row_count);
            gui::UiBuilder b;
            const gui::Rect whole = inner.max_rect();
            b.max_rect = gui::Rect{{whole.min.x, whole.min.y + static_cast<float>(range.start) * p},
                                   {whole.max.x, whole.min.y + static_cast<float>(range.end) * p}};
            gui::Ui rows_ui = inner.new_child(std::move(b));
            row_loop(rows_ui, a, range, row_focused);
        });
    const float offset = scrolled.offset;
    const float max_offset = scrolled.max_offset;
    const float vh = scrolled.viewport.height();
    const bool at_end =
        offset + std::max(1.5F * a.row_height, 4.0F * max_offset / std::max(vh - 12.0F, 1.0F)) >=
        max_offset;
    const gui::Id bar = gui::scroll_bar_id(ui.id().with(so.id));
    if (o.auto_follow) {
        const bool near_end = offset + 1.5F * a.row_height >= max_offset;
        if (max_offset <= 1.0F) {
            following = true;
        } else if (grab || ctx.dragged_id() == bar) {
            following = at_end;
        } else if (!following && !up && near_end) {
            if (down || (stored && offset > stored->offset + 0.5F)) following = true;
        } else if (following && !near_end && stored && stored->offset > offset + 2.0F &&
                   stored->row_count == a.row_count) {
            following = false;
        }
    }
    store_row_list_state(ctx, a.table,
                         {a.row_count, bar.value(), offset, following, o.auto_follow});
    if (row_focused && o.selected_row) {
        const RowStep step = step_row_selection(input, *o.selected_row, a.row_count);
        if (step.consumed && step.index != *o.selected_row) a.out->selected_row = step.index;
    }
}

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
    ui.add_space(26.0F);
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
    if (ui.layout().is_horizontal()) {
        w = std::isnan(w) ? 640.0F : std::clamp(w, 160.0F, 640.0F);
    } else {
        w = std::max(w, 160.0F);
    }
    const gui::Vec2 origin = ui.cursor();
    gui::Painter painter = ui.painter();
    const gui::ShapeSlot background = painter.add_placeholder();
    gui::UiBuilder b;
    b.layout = gui::Layout::top_down(gui::Align::Min);
    b.max_rect = gui::Rect{{origin.x + 1.0F, origin.y + 1.0F},
                           {origin.x + 1.0F + w, origin.y + 1.0F + 1e6F}};
    const gui::Response body = ui.child(std::move(b), [&](gui::Ui& inner) {
        inner.set_item_spacing({inner.item_spacing().x, 0.0F});
        const float content =
            options.scrollbar_gutter ? std::max(w - kGutter, 120.0F) : std::max(w, 120.0F);
        std::vector<float> widths =
            DataTable::resolve_column_widths(ui.ctx(), table, options.columns, content);
        DataTable::show_header(inner, table, tokens, options.columns, widths, w, content, header_h,
                               options.sort, out);
        const gui::Rect sep = inner.allocate_exact_size({w, 1.0F}, {}).rect;
        inner.painter().line_segment({sep.min.x, sep.center().y}, {sep.max.x, sep.center().y},
                                     {1.0F, tokens.border});
        if (row_count > 0) {
            row_list(inner,
                     ListArgs{table, &tokens, &options, widths, row_h, w, row_count, rows, &out});
        } else {
            store_auto_follow(ui.ctx(), table, options.auto_follow);
            empty_state(inner, options, tokens, w);
        }
    });
    const gui::Rect frame{origin, {origin.x + w + 2.0F, body.rect.max.y + 1.0F}};
    ui.expand_to_include(frame);
    const gui::Shadow shadow =
        tokens.dark
            ? gui::Shadow{{0, 4}, 14, 0, gui::Color32::from_rgba_premultiplied(0, 0, 0, 0x48)}
            : gui::Shadow{{0, 2}, 10, 0, gui::Color32::from_rgba_premultiplied(0, 0, 0, 0x0c)};
    const gui::Shape under[] = {gui::ShadowShape{frame, gui::CornerRadius::same(10), shadow},
                                gui::RectShape{frame,
                                               gui::CornerRadius::same(10),
                                               tokens.surface_raised,
                                               {},
                                               gui::StrokeKind::Inside}};
    painter.set(background, under);
    if (ui.is_rect_visible(frame)) {
        painter.rect_stroke(
            frame, gui::CornerRadius::same(10),
            {1.0F, mix_color(tokens.surface_raised, tokens.border, tokens.dark ? 0.44F : 0.36F)},
            gui::StrokeKind::Inside);
    }
    return out;
}

}  // namespace ondrel::ecomp
