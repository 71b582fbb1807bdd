/*
 * Tests the body of the data table through a TableRig: a test sets options and row count, runs
 * frames, then reads the table's output, its stored list state, the accessibility nodes and the
 * painted shapes. The cases cover which rows are drawn, following the end of a growing list,
 * clicks and keys, column widths, badges and the empty state. Input queued on the harness takes
 * effect in the next frame, so each step is followed by a frame before its result is checked. Row
 * names count from 1, row indices from 0.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "data_table_test_support.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {
namespace {

using testing::TableRig;

TEST(DataTableBody, DrawsOnlyTheVisibleRows) {
    TableRig r;
    r.rows = 10000;
    r.frame();
    EXPECT_EQ(r.out.first_visible_row, 0U);
    EXPECT_EQ(r.out.visible_end, 15U);  // 320 / 24 rounded up, plus one
    // Only the rows in the window are painted; the other 9985 cost nothing here.
    EXPECT_EQ(r.painted, 15U);
    const gui::AccessNode* first = r.row_node("Row 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role, gui::Role::ListItem);
    EXPECT_EQ(first->selected, std::optional<bool>(false));
}

TEST(DataTableBody, WidthPerParentDirection) {
    for (const bool horizontal : {false, true}) {
        TableRig r;
        r.horizontal = horizontal;
        r.frame();
        float outline_w = 0;
        for (const auto& s : r.t.all<gui::RectShape>()) {
            // The outline has no name in the shape log, so it is recognised by its stroke of 1
            // together with a corner radius of 10. Another shape with both would be mistaken for
            // it.
            if (s.stroke.width == 1.0F && s.corner_radius == gui::CornerRadius::same(10)) {
                outline_w = s.rect.width();
            }
        }
        // Makes the two directions distinguishable: with exactly 640 available, both would expect
        // the same width.
        ASSERT_GT(r.avail, 640.0F);
        // In a horizontal parent the table takes a fixed 640, otherwise all the width available.
        // The 2 is the frame's margin of 1 on either side.
        EXPECT_FLOAT_EQ(outline_w, (horizontal ? 640.0F : r.avail) + 2.0F) << horizontal;
    }
}

TEST(DataTableBody, FollowsTheEndUntilTheWheelMovesUp) {
    TableRig r;
    r.options.auto_follow = true;
    r.rows = 10000;
    r.frame();
    EXPECT_EQ(r.out.visible_end, 10000U);
    // The window has the same 15 rows as at the top: 10000 - 15 = 9985.
    EXPECT_EQ(r.out.first_visible_row, 9985U);
    const gui::AccessNode* before = r.row_node("Row 9991");
    ASSERT_NE(before, nullptr);
    // Copied out now, so that the comparison does not depend on the node outliving the next
    // frames.
    const gui::Id id_before = before->id;
    // Row 9991 has index 9990. It is inside the window that starts at 9985, out of view with 10050
    // rows, and back in view near the top with 10005. An id made from the position in the window
    // would differ on its return.
    r.rows = 10050;
    r.frame();
    EXPECT_EQ(r.out.visible_end, 10050U);
    // The same row keeps its id wherever the list is scrolled.
    r.rows = 10005;
    r.frame();
    const gui::AccessNode* after = r.row_node("Row 9991");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, id_before);
    EXPECT_TRUE(r.state()->following);

    const gui::Rect list{{20, 60}, {500, 300}};
    // The pointer has to be over the list, or the wheel event would not reach it.
    r.t.h.move(list.center());
    // A positive y scrolls towards the start. 48 is two rows of 24, enough to leave the end and
    // switch following off.
    r.t.h.pending.emplace_back(gui::WheelEvent{{0, 48}, {}});
    r.frame();
    EXPECT_FALSE(r.state()->following);
    // Rows arriving now must not pull the view down again, as they did while it was following.
    r.rows = 10100;
    r.frame();
    EXPECT_LT(r.out.visible_end, 10100U) << "stays where the user scrolled";
}

TEST(DataTableBody, ScrollBarDraggedAwayAndBackToTheEnd) {
    TableRig r;
    r.options.auto_follow = true;
    r.rows = 10000;
    r.frame();
    r.frame();
    const gui::AccessNode* last = r.row_node("Row 10000");
    ASSERT_NE(last, nullptr);
    // The bar lies in the 13 points at the right of the list.
    const gui::Vec2 bar{last->rect.max.x + 8, last->rect.max.y - 6};
    r.t.h.move(bar);
    r.t.h.press(bar);
    r.frame();
    EXPECT_TRUE(r.state()->following) << "grabbed at the end";
    // Only moving the handle away ends the following; the press alone did not.
    r.t.h.move({bar.x, bar.y - 100});
    r.frame();
    EXPECT_FALSE(r.state()->following);
    EXPECT_LT(r.out.visible_end, 10000U);
    // Goes 400 below the starting point, well past the end of the track. Reaching the end resumes
    // following while the button is still held.
    r.t.h.move({bar.x, bar.y + 400});
    r.frame();
    EXPECT_TRUE(r.state()->following) << "dragged back to the end";
    r.t.h.release({bar.x, bar.y + 400});
    r.frame();
    // Rows added after the release show that following was really resumed and not just a passing
    // effect of the drag.
    r.rows = 10040;
    r.frame();
    EXPECT_EQ(r.out.visible_end, 10040U);
}

TEST(DataTableBody, ClicksAndEmptyState) {
    TableRig r;
    r.rows = 20;
    // Index 2 is the row named "Row 3".
    r.options.selected_row = 2;
    r.frame();
    r.frame();
    const gui::AccessNode* row3 = r.row_node("Row 3");
    ASSERT_NE(row3, nullptr);
    EXPECT_EQ(row3->selected, std::optional<bool>(true));
    const gui::Vec2 at = row3->rect.center();
    r.t.h.click(at);
    r.frame();
    EXPECT_EQ(r.out.selected_row, std::optional<std::size_t>(2)) << "even when already selected";
    EXPECT_FALSE(r.out.activated_row);
    // A second click on the same spot makes a double click, which reports the activation in
    // addition to the selection.
    r.t.h.click(at);
    r.frame();
    EXPECT_EQ(r.out.selected_row, std::optional<std::size_t>(2));
    EXPECT_EQ(r.out.activated_row, std::optional<std::size_t>(2));

    // The focused row steps the selection with the arrow keys.
    r.t.h.key(gui::Key::ArrowDown);
    r.frame();
    EXPECT_EQ(r.out.selected_row, std::optional<std::size_t>(3));

    // The row count drops to zero while the rig still holds the state of a filled list, so
    // leftovers would show up in the checks below.
    r.rows = 0;
    r.options.auto_follow = true;
    r.options.empty_title = "No records to display";
    r.frame();
    EXPECT_EQ(r.painted, 0U);
    bool titled = false;
    // Other texts may be painted as well, so the title is searched for among all of them.
    for (const auto& s : r.t.all<gui::TextShape>())
        titled |= r.t.text_of(s) == "No records to display";
    EXPECT_TRUE(titled);
    // Without rows the state is zeros and two true flags, following among them.
    EXPECT_EQ(r.state(), (RowListState{0, 0, 0, true, true}));
}

TEST(DataTableBody, ProductColumnSetsShareTheWidth) {
    struct Case {
        const char* what;
        const std::vector<ColumnSpec>* columns;
        std::function<std::vector<float>(float)> widths;  // of the content width
    };
    // Each column has a base width and the flexible ones take up the rest. The RTP bases add up to
    // 746, so a content width of 800 makes the last column 120 + 54 = 174. In the A/B set, with
    // 626, two columns split the rest: at 826 each gets 140 + 100 = 240.
    const std::vector<Case> cases = {
        {"RTP", &testing::kRtp,
         [](float a) {
             return std::vector<float>{68, 96, 74, 102, 58, 104, 82, 42, 120 + (a - 746)};
         }},
        {"RTCP", &testing::kRtcp,
         [](float a) {
             return std::vector<float>{100, 72, 200, 120, 200 + (a - 692)};
         }},
        {"A/B", &testing::kAb,
         [](float a) {
             const float flex = 140 + (a - 626) / 2;
             return std::vector<float>{92, 154, flex, flex, 100};
         }},
    };
    for (const Case& c : cases) {
        TableRig r;
        r.options.columns = *c.columns;
        r.rows = 3;
        r.frame();
        // The 13 points of the scroll bar's strip are not shared out among the columns.
        const std::vector<float> w = c.widths(r.avail - 13);
        const gui::AccessNode* first = r.row_node((*c.columns)[0].title);
        ASSERT_NE(first, nullptr) << c.what;
        // Header cells keep 4 points clear of each resize handle.
        float x = first->rect.min.x;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const gui::AccessNode* cell = r.row_node((*c.columns)[i].title);
            ASSERT_NE(cell, nullptr) << c.what << " " << i;
            // The first cell has no handle on its left and the last none on its right, so those
            // two edges are not moved in.
            EXPECT_FLOAT_EQ(cell->rect.min.x, x + (i > 0 ? 4 : 0)) << c.what << " " << i;
            EXPECT_FLOAT_EQ(cell->rect.max.x, x + w[i] - (i + 1 < w.size() ? 4 : 0))
                << c.what << " " << i;
            // Advances by the full column width, not by the cell's narrowed rectangle, or the
            // 4-point insets would add up from column to column.
            x += w[i];
        }
    }
}

TEST(DataTableBody, ComparisonRowsWithBadges) {
    TableRig r;
    r.options.columns = testing::kAb;
    r.options.row_height = 22;
    r.options.max_height = 96;
    r.rows = 3;
    const char* deltas[] = {"changed", "+1.8 %", "same"};
    const Tone tones[] = {Tone::Warning, Tone::Danger, Tone::Neutral};
    // Called with the row index, which also picks the label and tone, so the row count must not
    // exceed the length of the two arrays. The cells are added in column order.
    r.fill = [&](std::size_t i, TableRow& row) {
        row.muted_cell("Video");
        row.text_cell("Resolution");
        row.mono_cell("1920×1080");
        row.mono_cell("1280×720");
        row.custom_cell(deltas[i], tones[i]);
    };
    r.frame();
    r.frame();
    const gui::AccessNode* delta = r.row_node("Delta");
    ASSERT_NE(delta, nullptr);
    std::vector<gui::RectShape> badges;
    for (const auto& s : r.t.all<gui::RectShape>()) {
        // Badges are picked out by their corner radius of 6. The count check below catches any
        // other shape that shares it.
        if (s.corner_radius == gui::CornerRadius::same(6)) badges.push_back(s);
    }
    ASSERT_EQ(badges.size(), 3U);
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const gui::AccessNode* row = r.row_node("Row " + std::to_string(i + 1));
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->rect.height(), 22.0F);
        // At the left inset of the last column (its header cell starts 4 in),
        // centred on the row.
        EXPECT_FLOAT_EQ(badges[i].rect.min.x, delta->rect.min.x - 4 + 8) << i;
        EXPECT_NEAR(badges[i].rect.center().y, row->rect.center().y, 0.5F) << i;
        const gui::AccessNode* label = r.row_node(deltas[i]);
        ASSERT_NE(label, nullptr) << i;
        // The accessibility node of a badge covers the whole badge, not just its text.
        EXPECT_EQ(label->rect, badges[i].rect) << i;
    }
}

TEST(DataTableBody, EmptyStateKeepsItsMarginsInsideTheFrame) {
    TableRig r;
    r.options.empty_title = "No records to display";
    r.options.empty_message = "Adjust your active filters.";
    r.frame();
    float outline_bottom = 0;
    for (const auto& s : r.t.all<gui::RectShape>()) {
        if (s.stroke.width == 1.0F && s.corner_radius == gui::CornerRadius::same(10)) {
            outline_bottom = s.rect.max.y;
        }
    }
    const auto texts = r.t.all<gui::TextShape>();
    ASSERT_FALSE(texts.empty());
    // Relies on the message being painted last; the ASSERT below confirms it before its position
    // is used.
    const gui::TextShape& message = texts.back();
    ASSERT_EQ(r.t.text_of(message), "Adjust your active filters.");
    // Must name the font the message is drawn in, since its line height enters the expected bottom
    // edge.
    const float row = r.t.h.ctx.row_height({12.0F, gui::FontFamily::Proportional, {}});
    // 26 below the message, then the frame's inner margin of 1.
    EXPECT_FLOAT_EQ(outline_bottom, message.pos.y + row + 26 + 1);
}

}  // namespace
}  // namespace ondrel::ecomp
