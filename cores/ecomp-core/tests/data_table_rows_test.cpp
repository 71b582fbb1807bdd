/*
 * Checks the parts that table rows are built from: background painting, placing cells in columns,
 * the range of rows to draw, and keyboard and wheel input. The painting tests draw one row in a
 * themed frame and compare the recorded shapes with colours and positions worked out here. The
 * range test calls a plain function, while the input tests queue events first and probe them
 * inside a frame. The last test stores row list state in a context and reads it back.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::ThemedHarness;

// Computes the expected colour independently of the painting code. All four channels are scaled,
// alpha too, because the colour is premultiplied; each is rounded half up and capped at 255, so
// 101 * 0.85 = 85.85 becomes 86.
Color32 scaled(Color32 c, float f) {
    const auto ch = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(std::trunc(v * f + 0.5F), 255.0F));
    };
    return Color32::from_rgba_premultiplied(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

TEST(DataTableRows, BackgroundBytes) {
    for (const bool dark : {true, false}) {
        ThemedHarness t;
        t.tokens = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        const ThemeTokens& k = t.tokens;
        const gui::Rect row{{10, 20}, {410, 44}};
        struct Case {
            std::size_t index;
            std::size_t count;
            bool selected, hovered, focused;
            std::vector<Color32> fills;  // in paint order
            bool separator;
        };
        const Color32 stripe = mix_color(k.background, k.surface, 0.45F);
        const Color32 hover = linear_fade(k.accent_subtle, 0.45F);
        const Color32 sel = scaled(k.accent_subtle, dark ? 0.85F : 0.92F);
        // Odd rows get the stripe. Hover replaces the stripe, and selection replaces both and adds
        // an accent bar. The last row has no separator, which is why index 2 of 3 and index 3 of 4
        // expect none.
        const std::vector<Case> cases = {
            {0, 3, false, false, false, {}, true},
            {1, 3, false, false, false, {stripe}, true},
            {2, 3, false, false, false, {}, false},
            {1, 3, false, true, false, {hover}, true},
            {1, 3, true, true, false, {sel, k.accent}, true},
            {3, 4, false, false, true, {stripe}, false},
        };
        for (const Case& c : cases) {
            t.frame([&](gui::Ui& ui) {
                paint_table_row_background(ui, row, c.index, c.count, c.selected, c.hovered,
                                           c.focused, true, k);
            });
            const auto rects = t.all<gui::RectShape>();
            std::vector<Color32> fills;
            for (const auto& r : rects) {
                // The focus outline is recorded as a rectangle too, but has no visible fill, so it
                // must not count as a background.
                if (r.fill.a != 0) fills.push_back(r.fill);
            }
            EXPECT_EQ(fills, c.fills) << c.index << c.selected << c.hovered;
            if (c.selected) {
                EXPECT_EQ(rects[1].rect, (gui::Rect{{10, 23}, {12.5F, 41}}));
                EXPECT_EQ(rects[1].corner_radius, gui::CornerRadius::same(1));
            }
            const auto lines = t.all<gui::LineShape>();
            ASSERT_EQ(lines.size(), c.separator ? 1U : 0U) << c.index;
            if (c.separator) {
                // A 1-wide line centred at 43.5 covers 43 to 44, the last point inside the row.
                EXPECT_EQ(lines[0].a, (gui::Vec2{10, 43.5F}));
                EXPECT_EQ(lines[0].b, (gui::Vec2{410, 43.5F}));
                EXPECT_EQ(lines[0].stroke, (gui::Stroke{1.0F, linear_fade(k.border, 0.44F)}));
            }
            if (c.focused) {
                const auto& outline = rects.back();
                EXPECT_EQ(outline.rect, row.shrink(1));
                EXPECT_EQ(outline.stroke, (gui::Stroke{1.25F, k.accent}));
                EXPECT_EQ(outline.corner_radius, gui::CornerRadius::same(3));
            }
        }
    }
}

TEST(DataTableRows, CellsTakeColumnsInTurn) {
    ThemedHarness t;
    const std::vector<ColumnLayout> columns = {
        {0, 100, ColumnAlign::Left},
        {100, 118, ColumnAlign::Right},  // span 2: skipped but consumed
        {118, 218, ColumnAlign::Right},
        {218, 318, ColumnAlign::Center},
    };
    // Both flags start as the opposite of what is expected, so they prove that the calls returned
    // a value.
    bool shown = false;
    bool surplus = true;
    std::size_t consumed_after = 0;
    t.frame([&](gui::Ui& ui) {
        TableRow row(ui, columns, gui::Rect{{0, 100}, {318, 124}}, t.tokens);
        row.mono_cell("42");
        row.text_cell("skipped");
        row.mono_cell("a text far wider than the ninety points the cell has");
        shown = row.cell([](gui::Ui& cell) { (void)cell.label("x"); });
        surplus = row.cell([](gui::Ui& cell) { (void)cell.label("never"); });
        row.muted_cell("never");
        // Six cells were offered to four columns. The surplus ones draw nothing and leave the
        // count at 4.
        consumed_after = row.next_column();
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(surplus);
    EXPECT_EQ(consumed_after, 4U);
    const auto texts = t.all_clipped<gui::TextShape>();
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_EQ(t.text_of(texts[0].second), "42");
    EXPECT_FLOAT_EQ(texts[0].second.pos.x, 8.0F);
    EXPECT_FLOAT_EQ(texts[0].second.font_size, 12.0F);
    EXPECT_EQ(texts[0].second.color, t.tokens.text);
    // Wider than its right-aligned cell: from the left inset, elided, clipped.
    EXPECT_FLOAT_EQ(texts[1].second.pos.x, 126.0F);
    EXPECT_TRUE(t.text_of(texts[1].second).ends_with("…"));
    // The column is 100 wide and loses 8 on both sides, which leaves 84, from 126 to 210.
    EXPECT_LE(texts[1].second.width, 84.0F);
    EXPECT_EQ(texts[1].first.min.x, 126.0F);
    EXPECT_EQ(texts[1].first.max.x, 210.0F);
    EXPECT_EQ(t.text_of(texts[2].second), "x");
    EXPECT_GE(texts[2].second.pos.x, 226.0F);
}

TEST(DataTableRows, BadgeCellIsCentredInItsColumn) {
    ThemedHarness t;
    const std::vector<ColumnLayout> columns = {{0, 200, ColumnAlign::Center}};
    const gui::FontId badge{11.0F, gui::FontFamily::Proportional, {}};
    const float w = t.width_of("+12%", badge) + 14.0F;
    t.frame([&](gui::Ui& ui) {
        TableRow row(ui, columns, gui::Rect{{0, 0}, {200, 22}}, t.tokens);
        row.custom_cell("+12%", Tone::Success);
    });
    const auto rects = t.all<gui::RectShape>();
    ASSERT_EQ(rects.size(), 1U);
    // The badge is centred in the 184 points between the insets: one 44 wide would start at 8 + 70
    // = 78.
    EXPECT_NEAR(rects[0].rect.min.x, 8 + (184 - w) / 2, 1e-3);
}

TEST(DataTableRowList, VisibleRange) {
    struct Case {
        float top, bottom;
        std::size_t rows;
        RowRange want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The start is the top divided by 24, rounded down; the end is the bottom divided by 24,
    // rounded up, plus one. For 120000 to 120320 that gives 5000 and 5014 + 1 = 5015. At the end
    // of the list 9986 to 10001 would pass the last row, so the range moves back to 9985 to 10000
    // and keeps its 15 rows.
    const std::vector<Case> cases = {
        {0, 320, 10000, {0, 15}},  // ends on a row boundary: one more row
        {0, 312, 10000, {0, 14}},
        {0, 319, 10000, {0, 15}},
        {12, 332, 10000, {0, 15}},
        {120000, 120320, 10000, {5000, 5015}},
        {239680, 240000, 10000, {9985, 10000}},  // shifted back, same size
        {0, 320, 5, {0, 5}},
        {-40, 280, 10000, {0, 13}},  // negative start saturates to 0
        {nan, nan, 10000, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible_row_range(c.top, c.bottom, 24, c.rows), c.want) << c.top << " " << c.rows;
    }
}

TEST(DataTableRowList, StepSelectionAndProbes) {
    struct Case {
        gui::Key key;
        gui::Modifiers mods;
        std::size_t selected, rows;
        RowStep want;
    };
    // At either end the key is still consumed although the index stays put. A key with a modifier
    // held, or one that is not up or down, is left unconsumed and the index is 0.
    const std::vector<Case> cases = {
        {gui::Key::ArrowDown, {}, 3, 10, {true, 4}},
        {gui::Key::ArrowDown, {}, 9, 10, {true, 9}},
        {gui::Key::ArrowDown, {}, 40, 10, {true, 9}},
        {gui::Key::ArrowUp, {}, 3, 10, {true, 2}},
        {gui::Key::ArrowUp, {}, 0, 10, {true, 0}},
        {gui::Key::ArrowUp, {}, 40, 10, {true, 9}},  // clamped into the rows
        {gui::Key::ArrowDown, {false, false, true, false}, 3, 10, {false, 0}},
        {gui::Key::ArrowLeft, {}, 3, 10, {false, 0}},
    };
    for (const Case& c : cases) {
        gui::testing::Harness h;
        h.key(c.key, c.mods);
        RowStep got;
        h.frame(
            [&](gui::Ui& ui) { got = step_row_selection(ui.ctx().input(), c.selected, c.rows); });
        EXPECT_EQ(got.consumed, c.want.consumed) << c.selected;
        EXPECT_EQ(got.index, c.want.index) << c.selected;
    }

    gui::testing::Harness h;
    h.move({50, 50});
    // A positive delta scrolls toward the top. The 0.4 alone would be too small to count, as the
    // follow tests show, so it takes the 1.0 to report a scroll.
    h.pending.emplace_back(gui::WheelEvent{{0, 0.4F}, {}});
    h.pending.emplace_back(gui::WheelEvent{{0, 1.0F}, {}});
    bool up = false, down = true, inside = false, outside = true;
    h.frame([&](gui::Ui& ui) {
        up = wheel_scrolled_up(ui.ctx().input());
        down = wheel_scrolled_down(ui.ctx().input());
        // The pointer sits exactly on this rectangle's corner, and one point left of the next one.
        inside = pointer_in_rect(ui.ctx().input(), gui::Rect{{0, 0}, {50, 50}});
        outside = pointer_in_rect(ui.ctx().input(), gui::Rect{{51, 0}, {90, 50}});
    });
    EXPECT_TRUE(up);
    EXPECT_FALSE(down);
    EXPECT_TRUE(inside) << "edges included";
    EXPECT_FALSE(outside);
}

TEST(DataTableRowList, EmptyTableResetsFollowing) {
    gui::testing::Harness h;
    const gui::Id table = gui::Id::from_value(5);
    // Following is seeded as false, so the true read back below comes from storing the auto-follow
    // setting. That also clears the row count, scrollbar id and offset, and sets both flags to the
    // value passed.
    store_row_list_state(h.ctx, table, {400, 9, 1200, false, true});
    store_auto_follow(h.ctx, table, true);
    EXPECT_EQ(load_row_list_state(h.ctx, table), (RowListState{0, 0, 0, true, true}));
    store_auto_follow(h.ctx, table, false);
    EXPECT_EQ(load_row_list_state(h.ctx, table), (RowListState{0, 0, 0, false, false}));
}

}  // namespace
}  // namespace ondrel::ecomp
