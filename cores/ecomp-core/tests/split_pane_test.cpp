/*
 * Checks a two-pane splitter with a draggable handle: first the arithmetic that limits the primary
 * pane's size, then the widget over several frames. run() draws one frame and returns the
 * rectangles the panes were given, and handle_centre() turns them into a pointer position that
 * later input aims at. The size is kept between frames under an id made from the option's string,
 * so the order of frames matters and a reused id brings back an earlier size.
 */
#include "ondrel/ecomp/split_pane.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {
namespace {

using testing::ThemedHarness;

// The handle takes 8 of the length, so 1000 leaves 992. The lower limit is the primary minimum,
// the upper one the usable length less the secondary minimum: 992 − 250 = 742. A minimum above
// half the usable length is cut to that half, so the limits cannot cross: for 600, half of 592 is
// 296, which replaces 460.
TEST(SplitBounds, Table) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float length, m1, m2;
        SplitBounds want;
    };
    const std::vector<Case> cases = {
        {1000.0F, 460.0F, 250.0F, {460.0F, 742.0F}},  // rtp split, room for both
        {1000.0F, 160.0F, 200.0F, {160.0F, 792.0F}},  // message split
        {1000.0F, 240.0F, 480.0F, {240.0F, 512.0F}},  // live wall
        {600.0F, 460.0F, 250.0F, {296.0F, 342.0F}},   // primary minimum past half
        {408.0F, 240.0F, 480.0F, {200.0F, 200.0F}},   // both past half: exactly half
        {4.0F, 10.0F, 10.0F, {1.0F, 1.0F}},           // usable length floors at 2
        {208.0F, nan, 50.0F, {100.0F, 150.0F}},       // NaN counts as half
        {208.0F, 20.0F, nan, {20.0F, 100.0F}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_bounds(c.length, c.m1, c.m2), c.want) << c.length << " " << c.m1;
    }
}

struct Panes {
    gui::Rect primary;
    gui::Rect secondary;
};

Panes run(ThemedHarness& t, const SplitPaneOptions& o) {
    Panes p;
    t.frame([&](gui::Ui& ui) {
        show_split_pane(
            ui, o, [&](gui::Ui& a) { p.primary = a.max_rect(); },
            [&](gui::Ui& b) { p.secondary = b.max_rect(); });
    });
    return p;
}

// Needs panes laid out with the same side. The handle's middle is 4 beyond the primary's edge that
// faces the secondary: a left primary ending at x = 200 gives 204, a right one starting at 600
// gives 596.
gui::Vec2 handle_centre(const Panes& p, SplitSide side) {
    const bool h = side == SplitSide::PrimaryLeft || side == SplitSide::PrimaryRight;
    const gui::Rect a = p.primary.union_with(p.secondary);
    if (h) {
        const float x =
            side == SplitSide::PrimaryLeft ? p.primary.max.x + 4.0F : p.primary.min.x - 4.0F;
        return {x, a.center().y};
    }
    const float y = side == SplitSide::PrimaryTop ? p.primary.max.y + 4.0F : p.primary.min.y - 4.0F;
    return {a.center().x, y};
}

// The default of 240 is below the primary minimum, so the first frame already shows 460. A new id
// per side keeps stored sizes out; the bottom case then gets its default of 150, which lies within
// 100 and 600 − 8 − 250 = 342.
TEST(SplitPane, FirstFrameClampsDefaultAndLaysOutEachSide) {
    ThemedHarness t;
    t.h.screen = {1000.0F, 600.0F};
    SplitPaneOptions o{"rtsp-rtp-split", 240.0F, 460.0F, 250.0F, SplitSide::PrimaryLeft};
    Panes p = run(t, o);
    EXPECT_FLOAT_EQ(p.primary.width(), 460.0F);
    EXPECT_FLOAT_EQ(p.secondary.min.x, p.primary.max.x + 8.0F);
    o.side = SplitSide::PrimaryRight;
    o.id = "right";
    p = run(t, o);
    EXPECT_FLOAT_EQ(p.primary.width(), 460.0F);
    EXPECT_FLOAT_EQ(p.primary.min.x, p.secondary.max.x + 8.0F);
    o.side = SplitSide::PrimaryBottom;
    o.id = "bottom";
    o.min_primary = 100.0F;
    o.default_size = 150.0F;
    p = run(t, o);
    EXPECT_FLOAT_EQ(p.primary.height(), 150.0F);
    EXPECT_FLOAT_EQ(p.primary.min.y, p.secondary.max.y + 8.0F);
}

// The splitter claims 96 by 64 even on a smaller screen, which leaves 88 for the two panes.
TEST(SplitPane, TinyRegionStillGetsMinimumArea) {
    ThemedHarness t;
    t.h.screen = {50.0F, 30.0F};
    const Panes p = run(t, {"tiny", 40.0F, 10.0F, 10.0F, SplitSide::PrimaryLeft});
    EXPECT_FLOAT_EQ(p.primary.width() + 8.0F + p.secondary.width(), 96.0F);
    EXPECT_FLOAT_EQ(p.primary.height(), 64.0F);
}

TEST(SplitPane, DragOnEachSideDoubleClickAndCursor) {
    struct Case {
        SplitSide side;
        gui::Vec2 move;
        float want;
    };
    // Forward sides add the movement; right and bottom subtract it.
    const std::vector<Case> cases = {
        {SplitSide::PrimaryLeft, {30.0F, 0.0F}, 230.0F},
        {SplitSide::PrimaryRight, {30.0F, 0.0F}, 170.0F},
        {SplitSide::PrimaryTop, {0.0F, 30.0F}, 230.0F},
        {SplitSide::PrimaryBottom, {0.0F, 30.0F}, 170.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        ThemedHarness t;
        t.h.screen = {800.0F, 600.0F};
        const SplitPaneOptions o{"split", 200.0F, 100.0F, 100.0F, c.side};
        Panes p = run(t, o);
        run(t, o);
        const gui::Vec2 at = handle_centre(p, c.side);
        t.h.move(at);
        gui::FrameOutput out;
        t.frame([&](gui::Ui& ui) {
            show_split_pane(
                ui, o, [](gui::Ui&) {}, [](gui::Ui&) {});
        });
        t.h.press(at);
        run(t, o);
        // The press went into an earlier frame, so this movement counts as a drag begun on the
        // handle. The cursor is checked while the button is still down.
        t.h.move(at + c.move);
        out = t.frame([&](gui::Ui& ui) {
            show_split_pane(
                ui, o, [](gui::Ui&) {}, [](gui::Ui&) {});
        });
        const bool horizontal =
            c.side == SplitSide::PrimaryLeft || c.side == SplitSide::PrimaryRight;
        EXPECT_EQ(out.cursor,
                  horizontal ? gui::CursorIcon::ResizeHorizontal : gui::CursorIcon::ResizeVertical);
        t.h.release(at + c.move);
        p = run(t, o);
        const float len = horizontal ? p.primary.width() : p.primary.height();
        EXPECT_FLOAT_EQ(len, c.want);
    }
}

TEST(SplitPane, DoubleClickWinsOverDrag) {
    ThemedHarness t;
    t.h.screen = {800.0F, 600.0F};
    const SplitPaneOptions o{"split", 200.0F, 100.0F, 100.0F, SplitSide::PrimaryLeft};
    Panes p = run(t, o);
    gui::Id id;
    // Must match the id the widget builds for itself; under another key the stored 300 would be
    // ignored and the assertion on 300 would fail.
    t.frame([&](gui::Ui& ui) { id = ui.id().with("split"); });
    store_split_size(t.h.ctx, id, 300.0F);
    p = run(t, o);
    ASSERT_FLOAT_EQ(p.primary.width(), 300.0F);
    const gui::Vec2 at = handle_centre(p, SplitSide::PrimaryLeft);
    t.h.click(at);
    run(t, o);
    // The second click completes a double click, and a new press dragged
    // away in the same frame moves the handle too.
    t.h.press(at);
    t.h.release(at);
    t.h.press(at);
    t.h.move(at + gui::Vec2{40.0F, 0.0F});
    run(t, o);
    t.h.release(at + gui::Vec2{40.0F, 0.0F});
    p = run(t, o);
    // The three outcomes are easy to tell apart: 200 is the default restored by the double click,
    // 340 would be the drag applied to the stored size, and 300 no effect.
    EXPECT_FLOAT_EQ(p.primary.width(), 200.0F);
}

// The limit changes the stored size, not just the layout. At 500 the 600 is replaced by 392, which
// is within range at 1000 and so stays.
TEST(SplitPane, ShrunkSizeStaysAfterGrowing) {
    ThemedHarness t;
    const SplitPaneOptions o{"wall", 600.0F, 100.0F, 100.0F, SplitSide::PrimaryLeft};
    t.h.screen = {1000.0F, 600.0F};
    EXPECT_FLOAT_EQ(run(t, o).primary.width(), 600.0F);
    t.h.screen = {500.0F, 600.0F};
    EXPECT_FLOAT_EQ(run(t, o).primary.width(), 392.0F);  // 500 − 8 − 100
    t.h.screen = {1000.0F, 600.0F};
    EXPECT_FLOAT_EQ(run(t, o).primary.width(), 392.0F);
}

TEST(SplitPane, HandlePaintIdleHoveredDragged) {
    ThemedHarness t;
    t.h.screen = {800.0F, 600.0F};
    const SplitPaneOptions o{"split", 200.0F, 100.0F, 100.0F, SplitSide::PrimaryLeft};
    const ThemeTokens k = t.tokens;
    // Returns copies, which stay valid after the next frame. gtest's ASSERT macros need a function
    // returning void, so EXPECT is used, and at(0) throws on an empty list instead of reading past
    // it.
    const auto handle_shapes = [&]() {
        const auto lines = t.all<gui::LineShape>();
        const auto rects = t.all<gui::RectShape>();
        EXPECT_EQ(lines.size(), 1U);
        EXPECT_EQ(rects.size(), 1U);
        return std::pair{lines.at(0), rects.at(0)};
    };
    Panes p = run(t, o);
    auto [line, grip] = handle_shapes();
    EXPECT_EQ(line.stroke, (gui::Stroke{1.0F, k.border}));
    // The handle covers 200 to 208, so its middle column runs from 204 to 205 and the line goes
    // through that column's centre.
    EXPECT_FLOAT_EQ(line.a.x, 204.5F);  // the handle's middle pixel column
    EXPECT_EQ(grip.rect.size(), (gui::Vec2{2.0F, 14.0F}));
    EXPECT_EQ(grip.fill, mix_color(k.border, k.text_muted, 0.35F));
    const gui::Vec2 at = handle_centre(p, SplitSide::PrimaryLeft);
    t.h.move(at);
    run(t, o);
    std::tie(line, grip) = handle_shapes();
    EXPECT_EQ(line.stroke, (gui::Stroke{1.5F, mix_color(k.border, k.accent, 0.55F)}));
    EXPECT_EQ(grip.rect.size(), (gui::Vec2{3.0F, 26.0F}));
    EXPECT_EQ(grip.fill, k.accent);
    t.h.press(at);
    run(t, o);
    t.h.move(at + gui::Vec2{20.0F, 0.0F});
    run(t, o);
    std::tie(line, grip) = handle_shapes();
    EXPECT_EQ(line.stroke, (gui::Stroke{1.5F, k.accent}));
}

}  // namespace
}  // namespace ondrel::ecomp
