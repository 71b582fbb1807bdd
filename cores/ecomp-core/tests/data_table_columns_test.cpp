/*
 * Checks how table column widths are computed, stored and changed, and what the header draws and
 * reports. The width tests call the layout functions directly: a fresh layout comes from the
 * column specs, while widths stored in the context are adjusted when the available width changes.
 * The header tests use a rig that resolves the widths and then draws one header with them, so a
 * drag leaves a stored state that later frames resolve from. Pointer positions are relative to an
 * origin that is known once a frame has run.
 */
#include <algorithm>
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

using testing::ThemedHarness;

// The RTCP table's columns: four fixed ones and a flex summary.
const std::vector<ColumnSpec> kRtcp = {
    {"Offset", FixedWidth{100}, false, ColumnAlign::Right},
    {"PT", FixedWidth{72}, false, ColumnAlign::Left},
    {"Type", FixedWidth{200}, false, ColumnAlign::Left},
    {"SSRC", FixedWidth{120}, false, ColumnAlign::Left},
    {"Summary", FlexWidth{1, 200}, false, ColumnAlign::Left},
};

void expect_widths(const std::vector<float>& got, const std::vector<float>& want,
                   const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << what << k;
}

TEST(DataTableWidths, FreshLayout) {
    struct Case {
        std::string what;
        std::vector<ColumnSpec> columns;
        float available;
        std::vector<float> want;
    };
    // 692 is the sum of the bases, 100 + 72 + 200 + 120 + 200, with the flex column counted at its
    // minimum.
    const float s = 600.0F / 692.0F;
    // Spare width goes to flex columns by weight, on top of their bases: with 30 and 30 in 100,
    // the spare 40 splits 1 to 3 into 10 and 30, giving 40 and 60. A base under 24 is raised
    // first, so 10 and 0 become 24 and 24, and the flex column adds the spare 52. Scaling down may
    // still go below that floor: 30 and 30 in 30 end at 15.
    const std::vector<Case> cases = {
        {"flex takes the spare", kRtcp, 1000, {100, 72, 200, 120, 508}},
        {"too narrow: all scaled", kRtcp, 600, {100 * s, 72 * s, 200 * s, 120 * s, 200 * s}},
        {"fixed only keep their base",
         {{"a", FixedWidth{150}}, {"b", FixedWidth{250}}},
         1000,
         {150, 250}},
        {"bases of at least 24", {{"a", FixedWidth{10}}, {"b", FlexWidth{1, 0}}}, 100, {24, 76}},
        {"negative weight is none",
         {{"a", FlexWidth{-1, 50}}, {"b", FixedWidth{100}}},
         500,
         {50, 100}},
        {"weights share", {{"a", FlexWidth{1, 30}}, {"b", FlexWidth{3, 30}}}, 100, {40, 60}},
        {"scaled under 24", {{"a", FixedWidth{30}}, {"b", FixedWidth{30}}}, 30, {15, 15}},
    };
    for (const Case& c : cases)
        expect_widths(fresh_column_layout(c.columns, c.available), c.want, c.what);
}

TEST(DataTableWidths, ResolveWithAndWithoutStoredWidths) {
    gui::testing::Harness h;
    const gui::Id table = gui::Id::from_value(77);
    const gui::Id state_id = column_widths_id(table);
    auto resolve = [&](float w) {
        return DataTable::resolve_column_widths(h.ctx, table, kRtcp, w);
    };
    auto stored = [&] { return h.ctx.get_temp<ColumnWidthState>(state_id); };

    EXPECT_TRUE(DataTable::resolve_column_widths(h.ctx, table, {}, 500).empty());
    expect_widths(resolve(1000), {100, 72, 200, 120, 508}, "fresh");
    EXPECT_FALSE(stored()) << "a fresh layout is never stored";

    // The widths add up to the 792 stored with them. A request for 792.4 counts as the same width,
    // so the stored 792 stays too.
    h.ctx.insert_temp(state_id, ColumnWidthState{{100, 72, 200, 120, 300}, 792});
    expect_widths(resolve(792.4F), {100, 72, 200, 120, 300}, "within the tolerance");
    EXPECT_EQ(stored()->available_width, 792.0F);
    expect_widths(resolve(842), {100, 72, 200, 120, 350}, "wider");
    EXPECT_EQ(stored()->available_width, 842.0F);
    expect_widths(stored()->widths, {100, 72, 200, 120, 350}, "stored");
    // Narrowing stops the flex column at its minimum; the rest overflows.
    expect_widths(resolve(500), {100, 72, 200, 120, 200}, "overflow");
    EXPECT_EQ(stored()->available_width, 500.0F);

    h.ctx.insert_temp(state_id, ColumnWidthState{{100, 72, 200, 120}, 792});
    expect_widths(resolve(1000), {100, 72, 200, 120, 508}, "column count changed");

    // The NaN width comes back as the flex column's minimum of 200. It is not stretched to the 308
    // that would fill 800.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    h.ctx.insert_temp(state_id, ColumnWidthState{{100, 72, 200, 120, nan}, 792});
    expect_widths(resolve(800), {100, 72, 200, 120, 200}, "NaN becomes the floor");

    // With no flex column to absorb the extra 100, the stored widths stay, including 130 over a
    // base of 100. The available width still moves on to 400.
    const std::vector<ColumnSpec> fixed = {{"a", FixedWidth{100}}, {"b", FixedWidth{100}}};
    h.ctx.insert_temp(state_id, ColumnWidthState{{130, 100}, 300});
    expect_widths(DataTable::resolve_column_widths(h.ctx, table, fixed, 400), {130, 100},
                  "no flex column");
    EXPECT_EQ(stored()->available_width, 400.0F);
}

// One header at the root's top left, with the widths the table would use.
struct HeaderRig {
    ThemedHarness t;
    std::vector<ColumnSpec> columns;
    float content = 600;
    TableSort sort;
    std::vector<float> widths;
    TableOutput out;
    gui::Vec2 origin;
    gui::Id table;
    std::optional<std::vector<float>> forced;  // widths handed in as they are
    gui::FrameOutput frame_out;

    // Widths are resolved before the header runs, into the same vector the tests read afterwards,
    // so a change made by the header shows in the frame it happens. Emptying the output first
    // keeps an earlier frame's sort request out of the checks.
    void frame() {
        frame_out = t.frame([&](gui::Ui& ui) {
            origin = ui.cursor();
            table = ui.id().with("table");
            widths = forced ? *forced
                            : DataTable::resolve_column_widths(ui.ctx(), table, columns, content);
            out = {};
            DataTable::show_header(ui, table, t.tokens, columns, widths, content + 13, content, 28,
                                   sort, out);
        });
    }
    // Two settling frames, a press on the handle at `from` and a move to `to`.
    void drag(float from, float to) {
        frame();
        frame();
        // The button is still down on return, so a test that goes on to click has to release it
        // first.
        t.h.move(at(from));
        t.h.press(at(from));
        frame();
        t.h.move(at(to));
        frame();
    }
    // Needs a frame to have run, since the origin is set there. The default y of 14 is the middle
    // of the 28-high header.
    [[nodiscard]] gui::Vec2 at(float x, float y = 14) const { return {origin.x + x, origin.y + y}; }
    [[nodiscard]] std::optional<ColumnWidthState> state() const {
        return t.h.ctx.get_temp<ColumnWidthState>(column_widths_id(table));
    }
};

TEST(DataTableHeader, DragSequences) {
    HeaderRig r;
    r.columns = {{"a", FixedWidth{100}},
                 {"b", FixedWidth{100}},
                 {"c", FlexWidth{1, 100}},
                 {"d", FixedWidth{100}}};
    r.frame();
    r.frame();
    expect_widths(r.widths, {100, 100, 300, 100}, "fresh");
    r.t.h.move(r.at(100));
    r.t.h.press(r.at(100));
    r.frame();
    EXPECT_EQ(r.frame_out.cursor, gui::CursorIcon::ResizeHorizontal);
    // Moving the right edge of a by 30 makes it 130 wide. The flex column c pays for it, 300 to
    // 270, so the total stays at 600.
    r.t.h.move(r.at(130));
    r.frame();
    expect_widths(r.widths, {130, 100, 270, 100}, "dragged 30");
    ASSERT_TRUE(r.state());
    expect_widths(r.state()->widths, {130, 100, 270, 100}, "stored");
    EXPECT_EQ(r.state()->available_width, 600.0F);
    r.t.h.move(r.at(130.005F));
    r.frame();
    expect_widths(r.widths, {130, 100, 270, 100}, "dead zone");
    // The pointer asks for 1300, but a stops at 960. c gives up what it has above its minimum of
    // 100, and the columns end up 1260 wide in a table of 600.
    r.t.h.move(r.at(1300));
    r.frame();
    expect_widths(r.widths, {960, 100, 100, 100}, "clamped, flex at its floor");
    r.t.h.release(r.at(1300));
    r.frame();

    // The only flex column dragged itself: nothing absorbs, the total grows.
    HeaderRig self;
    self.columns = r.columns;
    self.drag(500, 520);
    expect_widths(self.widths, {100, 100, 320, 100}, "no other flex");

    // The absorbing flex column may lie left of the dragged one.
    HeaderRig left;
    left.columns = {{"a", FlexWidth{1, 100}},
                    {"b", FixedWidth{100}},
                    {"c", FixedWidth{100}},
                    {"d", FixedWidth{100}}};
    // The flex column a starts 300 wide, which puts b's right edge at 400. b grows to 120 and a
    // shrinks to 280, so that edge is still at 400 although the pointer is at 420.
    left.drag(400, 420);
    expect_widths(left.widths, {280, 120, 100, 100}, "flex to the left");
}

TEST(DataTableHeader, DoubleClickResetsInTheSameFrame) {
    HeaderRig r;
    r.columns = {{"a", FixedWidth{100}}, {"b", FlexWidth{1, 100}}};
    r.drag(100, 150);
    r.t.h.release(r.at(150));
    r.frame();
    expect_widths(r.widths, {150, 450}, "dragged");
    r.t.h.click(r.at(150));
    r.frame();
    r.t.h.click(r.at(150));
    r.frame();
    expect_widths(r.widths, {100, 500}, "reset in the frame of the double-click");
    // Dropping the stored state matters for the resize below: b gets 700 - 100 = 600, where a
    // column a kept at 150 would leave it 550.
    EXPECT_FALSE(r.state());
    r.content = 700;
    r.frame();
    expect_widths(r.widths, {100, 600}, "follows the width again");
}

TEST(DataTableHeader, SortRequests) {
    struct Case {
        TableSort current;
        float x;
        TableSort want;
    };
    // The columns span 0 to 68, 68 to 142 and 142 to 200, so the clicks land well away from the
    // resize handles. Clicking the sorted column flips its direction; another sortable column, or
    // one whose direction is None, starts ascending. PT is not sortable, so its click yields {0,
    // None} and not the current sort.
    const std::vector<Case> cases = {
        {{0, SortDirection::Ascending}, 30, {0, SortDirection::Descending}},
        {{0, SortDirection::Descending}, 30, {0, SortDirection::Ascending}},
        {{0, SortDirection::Ascending}, 100, {1, SortDirection::Ascending}},
        {{1, SortDirection::None}, 100, {1, SortDirection::Ascending}},
        {{0, SortDirection::Ascending}, 170, {0, SortDirection::None}},
    };
    for (const Case& c : cases) {
        HeaderRig r;
        r.columns = {{"#", FixedWidth{68}, true, ColumnAlign::Right},
                     {"Seq", FixedWidth{74}, true, ColumnAlign::Right},
                     {"PT", FixedWidth{58}, false, ColumnAlign::Left}};
        r.sort = c.current;
        r.frame();
        r.frame();
        r.t.h.click(r.at(c.x));
        r.frame();
        EXPECT_EQ(r.out.sort_request, c.want) << c.x;
    }
}

TEST(DataTableHeader, TitlesArrowsAndColours) {
    const gui::FontId font{11.5F, gui::FontFamily::Proportional, {}};
    for (const bool dark : {true, false}) {
        HeaderRig r;
        r.t.tokens = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        const ThemeTokens& k = r.t.tokens;
        r.columns = {{"Seq", FixedWidth{100}, true, ColumnAlign::Left},
                     {"Size", FixedWidth{100}, true, ColumnAlign::Center},
                     {"Time", FixedWidth{100}, true, ColumnAlign::Right},
                     {"Continuity", FixedWidth{20}, false, ColumnAlign::Left}};
        // The resolver raises a base of 20 to 24, so the narrow column that cuts its title has to
        // be handed in directly.
        r.forced = std::vector<float>{100, 100, 100, 20};
        r.sort = {0, SortDirection::Descending};
        r.frame();
        r.t.h.move(r.at(150));  // hovers the centred column
        r.frame();
        const float g_seq = r.t.width_of("Seq", font);
        const float g_size = r.t.width_of("Size", font);
        const float g_time = r.t.width_of("Time", font);
        const float g_dots = r.t.width_of("…", font);
        r.frame();

        std::vector<gui::TextShape> texts = r.t.all<gui::TextShape>();
        ASSERT_EQ(texts.size(), 4U);
        const float ox = r.origin.x;
        EXPECT_NEAR(texts[0].pos.x, ox + 8, 1e-3);
        EXPECT_EQ(texts[0].color, k.text) << "the sorted title";
        // A centred title is placed as a group with its arrow, which adds 14: a title 26 wide
        // makes 40 and starts at 130.
        EXPECT_NEAR(texts[1].pos.x, ox + 150 - (g_size + 14) / 2, 1e-3)
            << "title and arrow centred";
        EXPECT_EQ(texts[1].color, k.text_muted);
        EXPECT_NEAR(texts[2].pos.x, ox + 300 - 8 - g_time, 1e-3) << "no arrow, not hovered";
        // 20 wide: limit max(20 - 16, 8) = 8, cut anywhere and ended with the ellipsis.
        const std::string_view cut = r.t.text_of(texts[3]);
        EXPECT_TRUE(cut.ends_with("…")) << cut;
        // Nothing but the ellipsis fits, which is wider than 8 in an outline face.
        EXPECT_LE(texts[3].width, std::max(8.0F, g_dots));

        // The arrows: descending in the strong accent, the hover hint muted.
        const float mid = r.origin.y + 14;
        // Looks for the icon's shapes as one unbroken run among the frame's shapes, so its place
        // in the paint order is left open while its position and colour are not.
        const auto expect_icon = [&](std::uint8_t icon, float cx, gui::Color32 colour) {
            const std::vector<std::string> want = testing::icon_shapes(
                icon, gui::Rect::from_center_size({cx, mid}, {12, 12}), colour);
            const std::vector<std::string> got = r.t.shapes();
            EXPECT_NE(std::search(got.begin(), got.end(), want.begin(), want.end()), got.end())
                << int(icon) << " at " << cx;
        };
        // The arrow is centred 8 past the title, so its 12-wide box covers 2 to 14 after the text,
        // the same 14 the centring adds. A long title cannot push that centre closer than 7 to the
        // column's right edge.
        expect_icon(5, std::min(ox + 100 - 7, ox + 8 + g_seq + 8), k.accent_strong);
        const float x_size = ox + 150 - (g_size + 14) / 2;
        expect_icon(92, std::min(ox + 200 - 7, x_size + g_size + 8), k.text_muted);

        const std::vector<gui::RectShape> rects = r.t.all<gui::RectShape>();
        // The header background is painted first, then the hovered cell inset by 2 on all sides:
        // 100 to 200 becomes 102 to 198.
        ASSERT_EQ(rects.size(), 2U);
        EXPECT_EQ(rects[0].fill, k.surface);
        EXPECT_EQ(rects[0].corner_radius, (gui::CornerRadius{10, 10, 0, 0}));
        EXPECT_EQ(rects[1].rect,
                  (gui::Rect{{ox + 102, r.origin.y + 2}, {ox + 198, r.origin.y + 26}}));
        EXPECT_EQ(rects[1].fill, linear_fade(k.accent_subtle, 0.55F));
        EXPECT_EQ(r.frame_out.cursor, gui::CursorIcon::PointingHand);

        std::vector<gui::LineShape> lines = r.t.all<gui::LineShape>();
        // Bottom line, then three dividers, each on its column edge's pixel;
        // icons may add lines of their own.
        std::erase_if(lines,
                      [](const gui::LineShape& l) { return l.a.x != l.b.x || l.a.y == l.b.y; });
        std::vector<gui::LineShape> dividers;
        for (const auto& l : lines) {
            for (const float edge : {ox + 100, ox + 200, ox + 300}) {
                if (l.a.x == gui::snap_line_to_pixels(edge, 1.0F)) dividers.push_back(l);
            }
        }
        ASSERT_EQ(dividers.size(), 3U);
        EXPECT_EQ(dividers[0].stroke, (gui::Stroke{1.0F, linear_fade(k.border, 0.65F)}));
        EXPECT_EQ(dividers[0].a.y, r.origin.y + 7);
        EXPECT_EQ(dividers[0].b.y, r.origin.y + 21);
    }
}

TEST(DataTableHeader, HoveredHandleDividerAndShortWidths) {
    HeaderRig r;
    r.columns = {{"a", FixedWidth{100}}, {"b", FixedWidth{100}}, {"c", FixedWidth{100}}};
    r.frame();
    r.t.h.move(r.at(101));
    r.frame();
    r.frame();
    // The checks below run only for a line at the expected position, so without this flag a frame
    // with no such line would pass.
    bool found = false;
    for (const auto& l : r.t.all<gui::LineShape>()) {
        // The hovered divider is longer than a resting one, 4 to 24 instead of 7 to 21, and twice
        // as wide.
        if (l.a.x == r.origin.x + 100 && l.a.y == r.origin.y + 4) {
            EXPECT_EQ(l.stroke, (gui::Stroke{2.0F, r.t.tokens.accent}));
            EXPECT_EQ(l.b.y, r.origin.y + 24);
            found = true;
        }
    }
    EXPECT_TRUE(found);

    // A widths list shorter than the columns: only that many are walked.
    r.forced = std::vector<float>{100};
    r.frame();
    EXPECT_EQ(r.t.all<gui::TextShape>().size(), 1U);
}

}  // namespace
}  // namespace ondrel::ecomp
