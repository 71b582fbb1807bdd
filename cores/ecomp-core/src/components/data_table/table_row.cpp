/*
 * Paints the cells of one table row and the background beneath them. A row object hands out its
 * columns from left to right: each cell call takes the next one, whether it draws text, a badge or
 * the caller's own widgets, so the caller must make its calls in column order. A column is used up
 * even when nothing is drawn in it, which keeps later cells in place. The background is a separate
 * function that has to run before the cells, or it would cover them.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {

namespace {

// Free space kept on the left and right of the content in every cell.
constexpr float kCellInset = 8.0F;
const gui::FontId kMonoFont{12.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kTextFont{12.5F, gui::FontFamily::Proportional, {}};
// The badge's own metrics, for placing it before it is drawn.
const gui::FontId kBadgeFont{11.0F, gui::FontFamily::Proportional, {}};
constexpr float kBadgeMarginX = 7.0F;

}  // namespace

void TableRow::paint_text_cell(std::string_view text, bool monospace, gui::Color32 colour) {
    // Calls beyond the last column do nothing.
    if (next_ >= columns_.size()) return;
    // The index advances before the checks below, so an empty, hidden or very narrow cell still
    // uses up its column.
    const ColumnLayout column = columns_[next_++];
    const float left = std::min(column.x_right, column.x_left + kCellInset);
    // In a column too narrow for its insets both sides meet: from 100 to 106, left and right are
    // both 106 and nothing is drawn.
    const float right = std::max(left, column.x_right - kCellInset);
    if (right - left <= 2.0F || !ui_->is_rect_visible(rect_) || text.empty()) return;
    const gui::Galley galley = ui_->ctx().layout(text, monospace ? kMonoFont : kTextFont,
                                                 gui::TextWrap::Elide, right - left);
    // A text cut to fit starts at the left inset whatever the alignment.
    float x = left;
    if (!galley.elided && column.align == ColumnAlign::Center) {
        // For a column from 100 to 200 the usable part is 108 to 192, so a 40-point text starts at
        // 108 + 22 = 130.
        x = left + std::max((right - left - galley.size.x) / 2.0F, 0.0F);
    } else if (!galley.elided && column.align == ColumnAlign::Right) {
        x = std::max(left, right - galley.size.x);
    }
    const gui::Rect cell{{left, rect_.min.y}, {right, rect_.max.y}};
    gui::Painter painter = ui_->painter().with_clip_rect(ui_->clip_rect().intersect(cell));
    painter.galley({x, rect_.center().y - galley.size.y / 2.0F}, galley, colour);
}

// Runs the content in its own child Ui and returns whether it ran. A content width that is not
// finite means unknown, which matters only for centred columns.
bool TableRow::child_cell(gui::FunctionRef<void(gui::Ui&)> content, float content_width) {
    if (next_ >= columns_.size()) return false;
    const std::size_t n = ++next_;  // counted from 1
    const ColumnLayout column = columns_[n - 1];
    const float left = std::min(column.x_right, column.x_left + kCellInset);
    const float right = std::max(column.x_left, column.x_right - kCellInset);
    // A column narrower than its insets gives a negative width here, so this also covers that
    // case.
    if (right - left <= 1.0F) return false;
    gui::UiBuilder builder;
    builder.id_salt = gui::Id().with("cell").with(static_cast<std::uint64_t>(n));
    gui::Rect area{{left, rect_.min.y}, {right, rect_.max.y}};
    // Set before a centred column moves the area's left side, so the clip still covers the whole
    // cell.
    builder.clip_rect = area;
    builder.layout = gui::Layout::left_to_right(gui::Align::Center);
    if (column.align == ColumnAlign::Right) {
        builder.layout = gui::Layout::right_to_left(gui::Align::Center);
    } else if (column.align == ColumnAlign::Center && std::isfinite(content_width)) {
        // The toolkit has no centred row layout: start where a known width centres.
        area.min.x = left + std::max((right - left - content_width) / 2.0F, 0.0F);
    }
    builder.max_rect = area;
    gui::Ui child = ui_->new_child(std::move(builder));
    content(child);
    return true;
}

void TableRow::custom_cell(std::string_view text, Tone tone) {
    // The badge is measured first because centring needs its width in advance: a 30-point text
    // gives 30 + 14 = 44.
    const float badge_width =
        ui_->ctx()
            .layout(text, kBadgeFont, gui::TextWrap::None, std::numeric_limits<float>::infinity())
            .size.x +
        2.0F * kBadgeMarginX;
    (void)child_cell(
        [&](gui::Ui& ui) {
            (void)show_badge(ui, BadgeOptions{text, tone});
        },
        badge_width);
}

bool TableRow::cell(gui::FunctionRef<void(gui::Ui&)> content) {
    // The width of the caller's widgets is not known beforehand, so in a centred column they start
    // at the left inset.
    return child_cell(content, std::numeric_limits<float>::quiet_NaN());
}

void paint_table_row_background(gui::Ui& ui, gui::Rect rect, std::size_t index,
                                std::size_t row_count, bool selected, bool hovered, bool focused,
                                bool striped, const ThemeTokens& tokens) {
    gui::Painter painter = ui.painter();
    // At most one fill is painted. Selection wins over hover, and hover over the stripe, while the
    // line and the focus outline below are added in each case.
    if (selected) {
        painter.rect_filled(rect, {},
                            theme_scale(tokens.accent_subtle, tokens.dark ? 0.85F : 0.92F));
        painter.rect_filled(
            gui::Rect{{rect.min.x, rect.min.y + 3.0F}, {rect.min.x + 2.5F, rect.max.y - 3.0F}},
            gui::CornerRadius::same(1), tokens.accent);
    } else if (hovered && ui.is_enabled()) {
        painter.rect_filled(rect, {}, linear_fade(tokens.accent_subtle, 0.45F));
    } else if (striped && index % 2 == 1) {
        // Odd indices are striped, so the first row stays plain, and a row keeps its shade while
        // the list scrolls because the index is that of the whole list.
        painter.rect_filled(rect, {}, mix_color(tokens.background, tokens.surface, 0.45F));
    }
    // The last row of the list has no line below it.
    if (index + 1 < row_count) {
        const float y = rect.max.y - 0.5F;
        painter.hline(rect.min.x, rect.max.x, y, {1.0F, linear_fade(tokens.border, 0.44F)});
    }
    if (focused) {
        painter.rect_stroke(rect.shrink(1.0F), gui::CornerRadius::same(3), {1.25F, tokens.accent},
                            gui::StrokeKind::Inside);
    }
}

}  // namespace ondrel::ecomp
