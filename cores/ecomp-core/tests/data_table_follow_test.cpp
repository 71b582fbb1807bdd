#include <memory>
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
using testing::ThemedHarness;

// A point inside the row list of a TableRig.
constexpr gui::Vec2 kInList{250, 180};

void wheel(TableRig& r, gui::Vec2 at, float dy) {
    r.t.h.move(at);
    r.t.h.pending.emplace_back(gui::WheelEvent{{0, dy}, {}});
}

TEST(DataTableRowList, DrawnRangeAtScrolledOffsets) {
    struct Case {
        float scrolled;  // points down from the top
        std::size_t start, end;
    };
    // 336 high: exactly fourteen rows of 24.
    const std::vector<Case> cases = {
        {0, 0, 15},          // ends on a row boundary: one row beyond it
        {2400, 100, 115},    // both edges on boundaries
        {1000, 41, 57},      // cuts rows at both edges
        {1e9F, 9985, 10000}  // at the end: the window keeps its size
    };
    for (const Case& c : cases) {
        TableRig r;
        r.options.max_height = 336;
        r.rows = 10000;
        r.frame();
        if (c.scrolled > 0) wheel(r, kInList, -c.scrolled);
        r.frame();
        EXPECT_EQ(r.out.first_visible_row, c.start) << c.scrolled;
        EXPECT_EQ(r.out.visible_end, c.end) << c.scrolled;
        EXPECT_EQ(r.painted, c.end - c.start) << c.scrolled;
        EXPECT_EQ(r.state()->offset, std::min(c.scrolled, 240000.0F - 336.0F)) << c.scrolled;
    }
}

TEST(DataTableRowList, FollowTableOverScriptedFrames) {
    // A shorter list replacing the rows while following: still following,
    // although the offset dropped.
    {
        TableRig r;
        r.options.auto_follow = true;
        r.rows = 10000;
        r.frame();
        r.rows = 600;
        r.frame();
        EXPECT_TRUE(r.state()->following);
        EXPECT_EQ(r.out.visible_end, 600U);
        EXPECT_FLOAT_EQ(r.state()->offset, 600 * 24 - 320);
        r.rows = 640;
        r.frame();
        EXPECT_EQ(r.out.visible_end, 640U);
    }
    // auto_follow off: never following, never forced to the end.
    {
        TableRig r;
        r.rows = 10000;
        r.frame();
        EXPECT_EQ(r.out.first_visible_row, 0U);
        EXPECT_FALSE(r.state()->following);
        wheel(r, kInList, -1e9F);
        r.frame();
        EXPECT_EQ(r.out.visible_end, 10000U);
        r.rows = 10050;
        r.frame();
        EXPECT_FALSE(r.state()->following);
        EXPECT_EQ(r.out.first_visible_row, 9986U) << "stays where it was";
        EXPECT_EQ(r.out.visible_end, 10001U) << "a row beyond the old end shows";
        EXPECT_EQ(r.state(),
                  (RowListState{10050, r.state()->scrollbar_id, 240000 - 320, false, false}));
    }
    // A wheel notch off the list leaves following alone; one over it stops
    // it; a wheel down near the end picks the end up again.
    {
        TableRig r;
        r.options.auto_follow = true;
        r.rows = 10000;
        r.frame();
        wheel(r, {250, 700}, 48);
        r.frame();
        EXPECT_TRUE(r.state()->following) << "off the list";
        // Less than a notch toward the top while following: dropped before
        // the scroll area sees it.
        wheel(r, kInList, 0.4F);
        r.frame();
        EXPECT_TRUE(r.state()->following);
        EXPECT_FLOAT_EQ(r.state()->offset, 240000 - 320);
        wheel(r, kInList, 48);
        r.frame();
        EXPECT_FALSE(r.state()->following);
        EXPECT_FLOAT_EQ(r.state()->offset, 240000 - 320 - 48);
        wheel(r, kInList, -0.4F);  // below the threshold: not a notch
        r.frame();
        EXPECT_FALSE(r.state()->following);
        wheel(r, kInList, -20);  // within a row and a half of the end
        r.frame();
        EXPECT_TRUE(r.state()->following);
        r.rows = 10030;
        r.frame();
        EXPECT_EQ(r.out.visible_end, 10030U);
    }
    // Scrolled far up and then down but not near the end: still not following.
    {
        TableRig r;
        r.options.auto_follow = true;
        r.rows = 10000;
        r.frame();
        wheel(r, kInList, 4800);
        r.frame();
        wheel(r, kInList, -2400);
        r.frame();
        EXPECT_FALSE(r.state()->following);
        // Everything fits: following again, whatever came before.
        r.rows = 5;
        r.frame();
        EXPECT_TRUE(r.state()->following);
    }
}

TEST(DataTableRowList, AsksForMoreRowsNearTheEndOfThePassedOnes) {
    struct Case {
        std::size_t rows;
        std::optional<std::uint64_t> total;
        bool at_end;
        bool want;
    };
    const std::vector<Case> cases = {
        {1000, std::nullopt, true, false},  // all rows passed
        {1000, 5000, false, false},         // 15 drawn: 135 from the end is too far
        {1000, 5000, true, true},
        {100, 5000, false, true},  // 15 + 120 reaches the 100th row
        {1000, 10, true, false},   // a total below the row count counts as the rows
    };
    for (const Case& c : cases) {
        TableRig r;
        r.rows = c.rows;
        r.options.total_rows = c.total;
        r.frame();
        if (c.at_end) wheel(r, kInList, -1e9F);
        r.frame();
        EXPECT_EQ(r.out.wants_more_rows, c.want) << c.rows << " " << c.at_end;
    }

    TableRig r;
    r.rows = 4;
    r.options.row_label = [](std::size_t i) { return "Packet " + std::to_string(i * 10); };
    r.frame();
    EXPECT_NE(r.row_node("Packet 30"), nullptr);
    EXPECT_EQ(r.row_node("Row 1"), nullptr);
}

TEST(DataTableRowList, ArrowKeysStepTheFocusedSelection) {
    TableRig r;
    r.rows = 20;
    r.options.selected_row = 2;
    r.frame();
    r.frame();
    // Without a focused row the keys pass on to other widgets.
    bool passed_on = false;
    r.t.h.key(gui::Key::ArrowDown);
    r.t.frame([&](gui::Ui& ui) {
        (void)show_table_body(r.options, ui, r.rows, [](std::size_t, TableRow&) {});
        passed_on = ui.ctx().input().consume_key(gui::Modifiers::none(), gui::Key::ArrowDown);
    });
    EXPECT_TRUE(passed_on);

    r.t.h.click(r.row_node("Row 3")->rect.center());
    r.frame();
    struct Case {
        gui::Key key;
        std::size_t selected;
        std::optional<std::size_t> reported;
    };
    const std::vector<Case> cases = {
        {gui::Key::ArrowDown, 2, 3},
        {gui::Key::ArrowUp, 2, 1},
        {gui::Key::ArrowDown, 19, std::nullopt},  // the last row: consumed, nothing new
        {gui::Key::ArrowUp, 0, std::nullopt},
        {gui::Key::ArrowDown, 40, 19},  // a selection past the rows lands on the last
        {gui::Key::ArrowUp, 40, 19},
    };
    for (const Case& c : cases) {
        r.options.selected_row = c.selected;
        r.t.h.key(c.key);
        r.frame();
        EXPECT_EQ(r.out.selected_row, c.reported) << c.selected;
    }
}

TEST(DataTableRowList, TableBarStyleIsPutBackAfterTheRows) {
    for (const bool dark : {true, false}) {
        ThemedHarness t;
        t.tokens = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        const ThemeTokens& k = t.tokens;
        const std::vector<float> widths = {300, 287};
        const std::vector<ColumnSpec> columns = {{"A", FixedWidth{300}}, {"B", FlexWidth{1, 40}}};
        RowListOptions o;
        o.table_id = gui::Id::from_value(9);
        o.columns = columns;
        o.widths = widths;
        o.width = 600;
        o.max_height = 240;
        o.row_count = 100;
        bool same_pointer = false;
        bool same_value = false;
        gui::ScrollStyle during;
        const auto build = [&](gui::Ui& root) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect{{20, 20}, {620, 580}};
            (void)root.child(std::move(b), [&](gui::Ui& ui) {
                ui.set_item_spacing({8, 0});  // as the table body has it
                const std::shared_ptr<const gui::Style> before = ui.style_ptr();
                const gui::Style copy = *before;
                TableOutput out;
                row_list(
                    ui, k, o,
                    [&](std::size_t, TableRow& row) {
                        (void)row.cell(
                            [&](gui::Ui& cell) { during = cell.style().spacing.scroll; });
                    },
                    out);
                same_pointer = ui.style_ptr() == before;
                same_value = ui.style() == copy;
            });
        };
        t.frame(build);
        EXPECT_TRUE(same_pointer) << dark;
        EXPECT_TRUE(same_value) << dark;
        // The rows are drawn under the table's solid bar.
        EXPECT_FALSE(during.floating);
        EXPECT_EQ(during.bar_width, 8.0F);
        EXPECT_EQ(during.bar_inner_margin + during.bar_outer_margin, 5.0F);
        EXPECT_EQ(during.interact_handle_opacity, 1.0F);

        const auto bar = [&] {
            const auto rects = t.all<gui::RectShape>();
            return std::make_pair(rects[rects.size() - 2], rects.back());
        };
        // Dormant: a solid bar at full strength in the table's colours.
        auto [track, handle] = bar();
        EXPECT_EQ(track.fill, mix_color(k.background, k.surface, 0.35F)) << dark;
        EXPECT_EQ(handle.fill, mix_color(k.surface, k.text_muted, dark ? 0.45F : 0.5F)) << dark;
        EXPECT_EQ(track.rect, (gui::Rect{{20 + 600 - 10, 20}, {20 + 600 - 2, 260}})) << dark;
        // 240 of 2400 points show: a tenth of the track.
        EXPECT_FLOAT_EQ(handle.rect.height(), 24.0F);

        const gui::Vec2 on_handle{20 + 600 - 6, 30};
        t.h.move(on_handle);
        t.frame(build);
        EXPECT_EQ(bar().second.fill, mix_color(k.surface, k.text, 0.58F)) << dark;
        t.h.press(on_handle);
        t.frame(build);
        t.h.move({on_handle.x, on_handle.y + 12});
        t.frame(build);
        EXPECT_EQ(bar().second.fill, k.accent) << dark;
        EXPECT_TRUE(same_pointer && same_value) << dark;
    }
}

}  // namespace
}  // namespace ondrel::ecomp
