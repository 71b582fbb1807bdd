/*
 * Shows the rows of a table in a scroll area, building only a window of rows around the viewport
 * and asking a callback for their cells. Each frame loads the state stored for the table, decides
 * whether the list sticks to its end, runs the scroll area with the row loop inside it, and then
 * derives the follow flag again from the resulting offset and stores it. Wheel input has to be
 * examined, and sometimes cancelled, before the scroll area runs. Selection, activation and the
 * wish for more rows leave through the output.
 */
#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/gui/scroll_area.hpp"

namespace ondrel::ecomp {

namespace {

// Width of the zone at the list's right side in which the pointer counts as being on the scroll
// bar.
constexpr float kScrollStrip = 24.0F;
// Used both as the scroll area's minimum height and in the estimate of the viewport height, so the
// two stay in step.
constexpr float kMinScrolled = 64.0F;

// The range must already be limited to the row count, as visible_row_range does, and the Ui must
// begin at the first row of that range.
void row_loop(gui::Ui& ui, const ThemeTokens& tokens, const RowListOptions& o, RowPainter rows,
              TableOutput& out, RowRange range, bool& row_focused) {
    // Counts the rows left out above the window, so the automatic ids below start from the row
    // index and not from zero.
    ui.skip_auto_ids(range.start);
    out.first_visible_row = range.start;
    out.visible_end = range.end;
    const std::uint64_t total = std::max<std::uint64_t>(o.total_rows, o.row_count);
    // More rows are wanted once the window comes within the threshold of the loaded end. With 100
    // of 500 rows loaded and a threshold of 20, this starts when the window ends at row 80.
    if (total > o.row_count && range.end + o.load_more_threshold >= o.row_count) {
        out.wants_more_rows = true;
    }
    ui.set_item_spacing({ui.item_spacing().x, 0.0F});
    const float gutter = o.scrollbar_gutter ? kTableGutter : 0.0F;
    const float sum = std::accumulate(o.widths.begin(), o.widths.end(), 0.0F);
    // A row takes the largest of the three widths, so its background and click area also cover
    // space to the right of the last column.
    const float row_width =
        std::max({sum, ui.available_width(), std::max(o.width - gutter - 2.0F, 120.0F)});
    const std::size_t n = std::min(o.columns.size(), o.widths.size());
    // Allocated once and overwritten for each row.
    std::vector<ColumnLayout> layout(n);
    for (std::size_t i = range.start; i < range.end; ++i) {
        const gui::Response r =
            ui.allocate_exact_size({row_width, o.row_height}, gui::Sense::clickable());
        const bool selected = o.selected_row == i;
        const std::string label = o.row_label ? (*o.row_label)(i) : "Row " + std::to_string(i + 1);
        ui.record(gui::widget_info(r.id, gui::Role::ListItem, label, ui.is_enabled(), r.rect),
                  selected);
        // Passed back because row_list handles the arrow keys only after all rows have been laid
        // out.
        if (r.has_focus) row_focused = true;
        if (ui.is_enabled() && r.clicked) out.selected_row = i;
        if (ui.is_enabled() && r.double_clicked) out.activated_row = i;
        if (ui.is_rect_visible(r.rect)) {
            paint_table_row_background(ui, r.rect, i, o.row_count, selected, r.hovered, r.has_focus,
                                       o.striped, tokens);
        }
        float x = r.rect.min.x;
        for (std::size_t k = 0; k < n; ++k) {
            layout[k] = {x, x + o.widths[k], o.columns[k].align};
            x += o.widths[k];
        }
        gui::UiBuilder builder;
        // Salted with the row index and not the place in the window, so widgets inside the cells
        // keep their ids while the list scrolls.
        builder.id_salt = gui::Id().with("row").with(static_cast<std::uint64_t>(i));
        builder.max_rect = r.rect;
        gui::Ui row_ui = ui.new_child(std::move(builder));
        TableRow row(row_ui, layout, r.rect, tokens);
        rows(i, row);
    }
}

// The solid, always-present bar the gutter is reserved for, in the table's
// colours; everything else keeps the kit style.
std::shared_ptr<const gui::Style> table_scroll_style(const gui::Style& base, const ThemeTokens& t) {
    // A copy, because row_list puts the untouched base style back after the rows.
    auto style = std::make_shared<gui::Style>(base);
    gui::ScrollStyle& bar = style->spacing.scroll;
    bar.floating = false;
    bar.bar_width = 8.0F;
    bar.bar_inner_margin = 3.0F;
    bar.bar_outer_margin = 2.0F;
    bar.handle_min_length = 12.0F;
    bar.floating_width = 2.0F;
    bar.floating_allocated_width = 0.0F;
    bar.dormant_background_opacity = 0.0F;
    bar.active_background_opacity = 0.4F;
    bar.interact_background_opacity = 0.7F;
    bar.dormant_handle_opacity = 0.0F;
    bar.active_handle_opacity = 0.6F;
    bar.interact_handle_opacity = 1.0F;
    bar.foreground_color = false;
    gui::Visuals& v = style->visuals;
    v.extreme_bg_color = mix_color(t.background, t.surface, 0.35F);
    v.widgets.inactive.bg_fill = mix_color(t.surface, t.text_muted, t.dark ? 0.45F : 0.5F);
    v.widgets.hovered.bg_fill = mix_color(t.surface, t.text, 0.58F);
    v.widgets.active.bg_fill = t.accent;
    return style;
}

// The follow flag after this frame's scroll; the rules apply in this order.
struct FollowInput {
    // The flag as used for this frame's scroll, so an upward wheel has already cleared it.
    bool following = false;
    bool up = false;
    bool down = false;
    bool grabbed = false;  // the bar was grabbed or is being dragged
    float offset = 0.0F;
    float max_offset = 0.0F;
    // Computed by the caller with a tolerance that grows with the content, unlike the fixed row
    // and a half used for near_end.
    bool at_end = false;
    float row_height = 0.0F;
    std::size_t row_count = 0;
};

bool follow_after(const FollowInput& f, const std::optional<RowListState>& stored) {
    // With rows of 28 points and a maximum offset of 1000, offsets from 958 on count as near the
    // end.
    const bool near_end = f.offset + 1.5F * f.row_height >= f.max_offset;
    // Content that fits has no other position than its end, so the list follows as soon as it
    // outgrows the viewport.
    if (f.max_offset <= 1.0F) return true;
    // While the bar is held, only its position counts: leaving the end stops following and coming
    // back resumes it.
    if (f.grabbed) return f.at_end;
    // Following resumes near the end only after a movement towards it, by the wheel or by an
    // offset that grew more than half a point since the last frame.
    if (!f.following && !f.up && near_end) {
        return f.down || (stored && f.offset > stored->offset + 0.5F);
    }
    // A move back of more than 2 points ends following, but only with an unchanged row count,
    // since a change in the rows can move the offset without the user.
    if (f.following && !near_end && stored && stored->offset > f.offset + 2.0F &&
        stored->row_count == f.row_count) {
        return false;
    }
    return f.following;
}

}  // namespace

void row_list(gui::Ui& ui, const ThemeTokens& tokens, const RowListOptions& o, RowPainter rows,
              TableOutput& out) {
    gui::Context& ctx = ui.ctx();
    // Put back after the rows, so later widgets of this Ui keep their bars.
    const std::shared_ptr<const gui::Style> saved_style = ui.style_ptr();
    if (o.scrollbar_gutter) ui.set_style(table_scroll_style(*saved_style, tokens));
    // Distance from one row's top to the next. show_table_body sets the vertical spacing to zero,
    // which makes this equal to the row height and fits rows laid out without gaps.
    const float p = o.row_height + ui.item_spacing().y;
    // Spacing lies between rows only, so one is taken off again; the max keeps an empty list from
    // going negative.
    const float content_h =
        std::max(static_cast<float>(o.row_count) * p - ui.item_spacing().y, 0.0F);
    const gui::Rect list{ui.cursor(), ui.cursor() + gui::Vec2{o.width, o.max_height}};
    const gui::Rect strip{{std::max(list.min.x, list.min.x + o.width - kScrollStrip), list.min.y},
                          list.max};
    const std::optional<RowListState> stored = load_row_list_state(ctx, o.table_id);
    // Following starts switched on when nothing is stored or when the option was off in the last
    // frame. Otherwise the stored flag decides.
    bool following = o.auto_follow && (!stored || !stored->auto_follow || stored->following);
    gui::InputFrame& input = ctx.input();
    const bool over = pointer_in_rect(input, list.intersect(ui.clip_rect()));
    const bool up = over && wheel_scrolled_up(input);
    const bool down = over && wheel_scrolled_down(input);
    // The bar's id comes from the last frame, since this frame's bar does not exist yet. The
    // pointer resting on the strip counts as a grab too.
    const bool grab = (stored && stored->scrollbar_id != 0 &&
                       ctx.dragged_id() == gui::Id::from_value(stored->scrollbar_id)) ||
                      pointer_in_rect(input, strip);
    if (up) {
        // Cleared before the scroll area runs; otherwise the forced offset would undo the user's
        // upward scroll at once.
        following = false;
    } else if (o.auto_follow && (grab || following) && input.pending_scroll().y > 0.0F) {
        // Positive values scroll towards the top. Without a fresh upward wheel event they are
        // dropped, so remaining scroll does not pull a following list away from its end.
        input.set_pending_scroll({input.pending_scroll().x, 0.0F});
    }
    gui::ScrollAreaOptions so;
    so.id = o.table_id.with("rows-scroll");
    so.max_height = o.max_height;
    so.content_height = content_h;
    so.min_height = kMinScrolled;
    so.shrink_to_content = !o.scrollbar_gutter;
    so.always_show_bar = o.scrollbar_gutter;
    so.stick_to_end = o.auto_follow && following;
    const float v = std::max(std::min(o.max_height, ui.available_size().y), kMinScrolled);
    // Content of 2800 points in a 400-point viewport is held at offset 2400. A grabbed bar is
    // exempt, as it could not be dragged away otherwise.
    if (o.auto_follow && following && !grab) so.forced_offset = std::max(content_h - v, 0.0F);
    bool row_focused = false;
    const gui::ScrollAreaOutput scrolled =
        gui::show_scroll_area(ui, so, [&](gui::Ui& inner, gui::Rect viewport) {
            const RowRange range =
                visible_row_range(viewport.min.y, viewport.max.y, p, o.row_count);
            gui::UiBuilder b;
            const gui::Rect whole = inner.max_rect();
            // Places the window at its true position in the content: with a pitch of 28, a window
            // starting at row 30 begins 840 points down.
            b.max_rect = gui::Rect{{whole.min.x, whole.min.y + static_cast<float>(range.start) * p},
                                   {whole.max.x, whole.min.y + static_cast<float>(range.end) * p}};
            gui::Ui rows_ui = inner.new_child(std::move(b));
            row_loop(rows_ui, tokens, o, rows, out, range, row_focused);
        });
    const float vh = scrolled.viewport.height();
    // The tolerance is a row and a half, or more on long content, where a tiny bar movement covers
    // many rows. With a maximum offset of 10000 and a 412-point viewport it is 4 * 10000 / 400 =
    // 100 points.
    const bool at_end =
        scrolled.offset + std::max(1.5F * o.row_height,
                                   4.0F * scrolled.max_offset / std::max(vh - 12.0F, 1.0F)) >=
        scrolled.max_offset;
    const gui::Id bar = gui::scroll_bar_id(ui.id().with(so.id));
    if (o.auto_follow) {
        following =
            follow_after({following, up, down, grab || ctx.dragged_id() == bar, scrolled.offset,
                          scrolled.max_offset, at_end, o.row_height, o.row_count},
                         stored);
    }
    // Stored even when auto-follow is off; the flag is then false, and switching the option on
    // later starts following anew.
    store_row_list_state(ctx, o.table_id,
                         {o.row_count, bar.value(), scrolled.offset, following, o.auto_follow});
    if (o.scrollbar_gutter) ui.set_style(saved_style);
    // Arrow keys are taken only while a row built this frame has the focus and a selection exists.
    // At the first or last row the key is still consumed, but no change is reported.
    if (row_focused && o.selected_row) {
        const RowStep step = step_row_selection(input, *o.selected_row, o.row_count);
        if (step.consumed && step.index != *o.selected_row) out.selected_row = step.index;
    }
}

}  // namespace ondrel::ecomp
