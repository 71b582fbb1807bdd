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
            if (s.stroke.width == 1.0F && s.corner_radius == gui::CornerRadius::same(10)) {
                outline_w = s.rect.width();
            }
        }
        ASSERT_GT(r.avail, 640.0F);
        EXPECT_FLOAT_EQ(outline_w, (horizontal ? 640.0F : r.avail) + 2.0F) << horizontal;
    }
}

TEST(DataTableBody, FollowsTheEndUntilTheWheelMovesUp) {
    TableRig r;
    r.options.auto_follow = true;
    r.rows = 10000;
    r.frame();
    EXPECT_EQ(r.out.visible_end, 10000U);
    EXPECT_EQ(r.out.first_visible_row, 9985U);
    const gui::AccessNode* before = r.row_node("Row 9991");
    ASSERT_NE(before, nullptr);
    const gui::Id id_before = before->id;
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
    r.t.h.move(list.center());
    r.t.h.pending.emplace_back(gui::WheelEvent{{0, 48}, {}});
    r.frame();
    EXPECT_FALSE(r.state()->following);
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
    r.t.h.move({bar.x, bar.y - 100});
    r.frame();
    EXPECT_FALSE(r.state()->following);
    EXPECT_LT(r.out.visible_end, 10000U);
    r.t.h.move({bar.x, bar.y + 400});
    r.frame();
    EXPECT_TRUE(r.state()->following) << "dragged back to the end";
    r.t.h.release({bar.x, bar.y + 400});
    r.frame();
    r.rows = 10040;
    r.frame();
    EXPECT_EQ(r.out.visible_end, 10040U);
}

TEST(DataTableBody, ClicksAndEmptyState) {
    TableRig r;
    r.rows = 20;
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
    r.t.h.click(at);
    r.frame();
    EXPECT_EQ(r.out.selected_row, std::optional<std::size_t>(2));
    EXPECT_EQ(r.out.activated_row, std::optional<std::size_t>(2));

    // The focused row steps the selection with the arrow keys.
    r.t.h.key(gui::Key::ArrowDown);
    r.frame();
    EXPECT_EQ(r.out.selected_row, std::optional<std::size_t>(3));

    r.rows = 0;
    r.options.auto_follow = true;
    r.options.empty_title = "No records to display";
    r.frame();
    EXPECT_EQ(r.painted, 0U);
    bool titled = false;
    for (const auto& s : r.t.all<gui::TextShape>())
        titled |= r.t.text_of(s) == "No records to display";
    EXPECT_TRUE(titled);
    EXPECT_EQ(r.state(), (RowListState{0, 0, 0, true, true}));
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
    const gui::TextShape& message = texts.back();
    ASSERT_EQ(r.t.text_of(message), "Adjust your active filters.");
    const float row = r.t.h.ctx.row_height({12.0F, gui::FontFamily::Proportional, {}});
    // 26 below the message, then the frame's inner margin of 1.
    EXPECT_FLOAT_EQ(outline_bottom, message.pos.y + row + 26 + 1);
}

}  // namespace
}  // namespace ondrel::ecomp
