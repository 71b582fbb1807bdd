/*
 * Shows a scroll area in the test harness one frame at a time and checks its offsets, its
 * viewport, the wheel it consumes and the bar it draws. A test queues pointer or wheel input, runs
 * a frame, then reads what the rig copied out of that frame. The first frame comes before pointer
 * input because positions are taken from the viewport it reports. Options and scroll position
 * carry over between frames, so each step starts from the offset the last one left.
 */
#include "ondrel/gui/scroll_area.hpp"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

// With at most 200 of height for 1000 of content, the scrollable range is 1000 - 200 = 800 unless
// a test changes the options.
struct Rig {
    testing::Harness h;
    ScrollAreaOptions options;
    ScrollAreaOutput out;
    // The visible part in content coordinates, as handed to the content callback: at offset 50 it
    // spans y 50 to 250.
    Rect viewport_seen;
    // Wheel movement left over right after the scroll area ran and before the popup is shown. Zero
    // means the area consumed it; an unchanged value means it was left for others.
    Vec2 pending_after;

    Rig() {
        options.id = Id::from_value(3);
        options.max_height = 200;
        options.content_height = 1000;
    }
    std::shared_ptr<const Style> style;  // the root Ui's when absent
    std::optional<Rect> popup;           // a foreground area drawn after the scroll area

    void frame() {
        h.frame([&](Ui& ui) {
            // Set before the area is shown, so that its bar is laid out and painted with this
            // style in the same frame.
            if (style) ui.set_style(style);
            out = show_scroll_area(ui, options,
                                   [&](Ui&, Rect viewport) { viewport_seen = viewport; });
            pending_after = ui.ctx().input().pending_scroll();
            if (popup) {
                AreaOptions area;
                area.id = Id::from_value(9);
                area.pos = popup->min;
                // The popup's content allocates this same size, so the layer covers the whole
                // rectangle when the pointer is tested against it.
                area.size = popup->size();
                (void)ui.ctx().show_area(area, [&](Ui& a) { a.allocate_space(popup->size()); });
            }
        });
    }
};

TEST(ScrollArea, WheelForcedOffsetAndClamp) {
    Rig r;
    r.frame();
    EXPECT_EQ(r.out.offset, 0.0F);
    EXPECT_EQ(r.out.max_offset, 800.0F);
    EXPECT_FLOAT_EQ(r.out.viewport.height(), 200.0F);

    r.h.move(r.out.viewport.center());
    // A negative wheel delta scrolls towards the end, so -50 raises the offset from 0 to 50.
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 50.0F);
    EXPECT_EQ(r.viewport_seen.min.y, 50.0F);
    EXPECT_EQ(r.viewport_seen.max.y, 250.0F);
    EXPECT_EQ(r.pending_after.y, 0.0F) << "the area took the wheel";

    // A point 100 below the viewport is outside the area, so the same wheel step must leave the
    // offset at 50.
    r.h.move({r.out.viewport.center().x, r.out.viewport.max.y + 100});
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 50.0F) << "the wheel away from the area";

    // Beyond the range, so it is clamped to 800. That also puts the area exactly at its end, which
    // the sticking check below relies on.
    r.options.forced_offset = 5000;
    r.frame();
    EXPECT_EQ(r.out.offset, 800.0F);
    // The forced value has to go first, or it would still decide the offset. The range then grows
    // to 1100 - 200 = 900 and the offset follows from 800 to 900.
    r.options.forced_offset.reset();
    r.options.stick_to_end = true;
    r.options.content_height = 1100;
    r.frame();
    EXPECT_EQ(r.out.offset, 900.0F) << "sticks to the end it was at";
}

TEST(ScrollArea, LeavesTheWheelToALayerAboveIt) {
    Rig r;
    r.frame();
    r.popup = Rect::from_min_size(r.out.viewport.min, {120, 120});
    r.frame();  // the popup's layer is known from the next frame on
    // The middle of the 120 by 120 popup, which is also inside the scroll area's viewport: both
    // are under the pointer and the upper layer must win.
    r.h.move(r.out.viewport.min + Vec2{60, 60});
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 0.0F);
    EXPECT_EQ(r.pending_after.y, -50.0F) << "the popup above keeps its wheel";

    // Still inside the viewport but past the popup: 20 above the bottom is 180 down, while the
    // popup ends at 120.
    r.h.move(r.out.viewport.max - Vec2{20, 20});
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 50.0F) << "beside the popup the area scrolls";
}

TEST(ScrollArea, ShrinksToShortContentAndDragsTheBar) {
    Rig r;
    r.options.content_height = 120;
    r.frame();
    EXPECT_FLOAT_EQ(r.out.viewport.height(), 120.0F);
    EXPECT_EQ(r.out.max_offset, 0.0F);

    Rig d;
    d.frame();
    // Just right of the viewport, where the bar is, and 10 down, which is on the handle: at offset
    // 0 it starts at the top and is 200 * 200 / 1000 = 40 tall.
    const Vec2 bar{d.out.viewport.max.x + 6, d.out.viewport.min.y + 10};
    d.h.move(bar);
    d.h.press(bar);
    d.frame();
    // The handle can travel 200 - 40 = 160 while the content travels 800, so each point of drag
    // scrolls 5 and 20 points scroll 100.
    d.h.move({bar.x, bar.y + 20});
    d.frame();
    EXPECT_FLOAT_EQ(d.out.offset, 100.0F) << "20 points of bar are 100 of content";
}

TEST(ScrollArea, WideContentScrollsSidewaysByWheelShiftAndBar) {
    Rig r;
    auto style = std::make_shared<Style>(Style::dark());
    // A solid bar takes room from the viewport: 8 of width, 4 of inner and 0 of outer margin make
    // the 12 used as the gutter below.
    style->spacing.scroll.floating = false;
    style->spacing.scroll.bar_width = 8.0F;
    style->spacing.scroll.bar_inner_margin = 4.0F;
    style->spacing.scroll.bar_outer_margin = 0.0F;
    r.style = style;
    r.options.shrink_to_content = false;
    r.options.no_gutter_when_fits = true;
    r.options.content_height = 150;  // fits until the bottom bar takes its 12
    r.options.content_width = 2000;
    r.frame();
    const float gutter = 12.0F;
    EXPECT_FLOAT_EQ(r.out.viewport.height(), 200.0F - gutter);
    // The bottom bar leaves 188 of height, and 150 of content fits in that, so there is no
    // vertical range and the viewport keeps the full screen width.
    EXPECT_FLOAT_EQ(r.out.max_offset, 0.0F);
    EXPECT_FLOAT_EQ(r.out.viewport.width(), r.h.screen.x) << "no vertical bar while it fits";
    EXPECT_FLOAT_EQ(r.out.max_offset_x, 2000.0F - r.h.screen.x);

    r.h.move(r.out.viewport.center());
    r.h.pending.emplace_back(WheelEvent{{-40, 0}, {}});
    r.frame();
    EXPECT_FLOAT_EQ(r.out.offset_x, 40.0F);
    EXPECT_FLOAT_EQ(r.viewport_seen.min.x, 40.0F);
    EXPECT_EQ(r.pending_after.x, 0.0F) << "the area took the sideways wheel";

    // With Shift held, the vertical -60 is added to the sideways offset: 40 + 60 = 100. Both
    // components of the pending wheel must end up consumed.
    r.h.modifiers.shift = true;
    r.h.pending.emplace_back(WheelEvent{{0, -60}, {}});
    r.frame();
    r.h.modifiers.shift = false;
    EXPECT_FLOAT_EQ(r.out.offset_x, 100.0F) << "Shift turns the wheel sideways";
    EXPECT_EQ(r.pending_after, (Vec2{0, 0}));

    // The bottom bar: a quarter of the track is a quarter of the content.
    const Vec2 bar{r.out.viewport.min.x + 60.0F, r.out.viewport.max.y + 6.0F};
    r.h.move(bar);
    r.frame();
    r.h.press(bar);
    r.frame();
    // A quarter of the track stands for 2000 / 4 = 500 of content, added to the 100 already
    // scrolled, which gives 600.
    r.h.move({bar.x + r.out.viewport.width() / 4.0F, bar.y});
    r.frame();
    EXPECT_FLOAT_EQ(r.out.offset_x, 600.0F);
    // Ends the drag, so that the wheel step below isn't mixed with a bar that is still held.
    r.h.release({bar.x + r.out.viewport.width() / 4.0F, bar.y});
    r.frame();

    // Taller content: both bars, each leaving the other's corner free.
    r.options.content_height = 1000;
    r.h.move(r.out.viewport.center());
    // Far more than either range, so both offsets are clamped to their ends. The vertical one is
    // 1000 - 188 = 812.
    r.h.pending.emplace_back(WheelEvent{{-5000, -5000}, {}});
    r.frame();
    EXPECT_FLOAT_EQ(r.out.viewport.width(), r.h.screen.x - gutter);
    EXPECT_FLOAT_EQ(r.out.max_offset, 1000.0F - (200.0F - gutter));
    EXPECT_FLOAT_EQ(r.out.offset, r.out.max_offset);
    EXPECT_FLOAT_EQ(r.out.offset_x, r.out.max_offset_x);
    EXPECT_FLOAT_EQ(r.viewport_seen.max.x, 2000.0F) << "the far end is reached whole";
}

// The last two filled rectangles of the frame: the bar's track, then its handle.
std::pair<RectShape, RectShape> bar_shapes(const testing::Harness& h) {
    // Rectangles are gathered over all layers in log order. Taking the last two works as long as
    // nothing draws a filled rectangle after the bar, so these tests show no popup.
    std::vector<RectShape> rects;
    for (const auto& layer : h.ctx.shape_log().layers()) {
        for (const auto& clipped : layer.shapes) {
            if (const auto* r = std::get_if<RectShape>(&clipped.shape)) rects.push_back(*r);
        }
    }
    // A frame with fewer than two rectangles gives a default pair, which callers must tell apart
    // from a real bar by its height.
    if (rects.size() < 2) return {};
    return {rects[rects.size() - 2], rects.back()};
}

TEST(ScrollArea, BarTakesItsSizeAndColoursFromTheStyle) {
    enum class Pointer { Away, OverArea, OnBar, Dragging };
    struct Case {
        const char* what;
        bool floating;
        Pointer pointer;
        Color32 track, handle;
        // Distances leftwards from the outer edge: a solid bar 8 wide with an outer margin of 2
        // spans 10 to 2, a dormant floating one 2 wide spans 2 to 0.
        float left_from_right, right_from_right;  // the track, from the area's right edge
    };
    const auto rgba = Color32::from_rgba_premultiplied;
    // Solid bars use the fills as they are. Floating ones scale all four premultiplied channels by
    // the opacity: at 0.2 the background 100 becomes 20 and alpha 255 becomes 51, and at 0.6 the
    // handle's 10, 20, 30 becomes 6, 12, 18 with alpha 153.
    const std::vector<Case> cases = {
        {"solid, dormant", false, Pointer::Away, rgba(100, 100, 100, 255), rgba(10, 20, 30, 255),
         10, 2},
        {"solid, hovered", false, Pointer::OnBar, rgba(100, 100, 100, 255), rgba(40, 50, 60, 255),
         10, 2},
        {"solid, dragged", false, Pointer::Dragging, rgba(100, 100, 100, 255),
         rgba(70, 80, 90, 255), 10, 2},
        {"floating, dormant: thin and faint", true, Pointer::Away, rgba(20, 20, 20, 51),
         rgba(2, 4, 6, 51), 2, 0},
        {"floating, over the area", true, Pointer::OverArea, rgba(40, 40, 40, 102),
         rgba(6, 12, 18, 153), 10, 0},
        {"floating, on the bar", true, Pointer::OnBar, rgba(60, 60, 60, 153), rgba(40, 50, 60, 255),
         10, 0},
    };
    for (const Case& c : cases) {
        auto style = std::make_shared<Style>(Style::dark());
        ScrollStyle& s = style->spacing.scroll;
        s.floating = c.floating;
        s.bar_width = c.floating ? 10.0F : 8.0F;
        s.bar_inner_margin = 3.0F;
        s.bar_outer_margin = c.floating ? 0.0F : 2.0F;
        s.floating_width = 2.0F;
        s.floating_allocated_width = 6.0F;
        s.dormant_background_opacity = 0.2F;
        s.dormant_handle_opacity = 0.2F;
        s.active_background_opacity = 0.4F;
        s.active_handle_opacity = 0.6F;
        s.interact_background_opacity = 0.6F;
        s.interact_handle_opacity = 1.0F;
        style->visuals.extreme_bg_color = rgba(100, 100, 100, 255);
        style->visuals.widgets.inactive.bg_fill = rgba(10, 20, 30, 255);
        style->visuals.widgets.hovered.bg_fill = rgba(40, 50, 60, 255);
        style->visuals.widgets.active.bg_fill = rgba(70, 80, 90, 255);

        Rig r;
        r.style = style;
        r.frame();
        // The area's right edge lies past the viewport by the room the bar reserves: 6 when
        // floating, 3 + 8 + 2 = 13 when solid.
        const float right = r.out.viewport.max.x + (c.floating ? 6.0F : 13.0F);
        // Inside the track for both kinds of bar, and halfway down the 40 tall handle.
        const Vec2 on_handle{right - 5.0F, r.out.viewport.min.y + 20.0F};
        if (c.pointer == Pointer::OverArea) r.h.move(r.out.viewport.center());
        if (c.pointer == Pointer::OnBar) r.h.move(on_handle);
        if (c.pointer == Pointer::Dragging) {
            r.h.move(on_handle);
            r.h.press(on_handle);
        }
        r.frame();
        // The press was handled in the frame before, so this move makes it a drag, and the shapes
        // read next show the active fill.
        if (c.pointer == Pointer::Dragging) {
            r.h.move({on_handle.x, on_handle.y + 8.0F});
        }
        r.frame();
        const auto [track, handle] = bar_shapes(r.h);
        EXPECT_EQ(track.fill, c.track) << c.what;
        EXPECT_EQ(handle.fill, c.handle) << c.what;
        EXPECT_FLOAT_EQ(track.rect.min.x, right - c.left_from_right) << c.what;
        EXPECT_FLOAT_EQ(track.rect.max.x, right - c.right_from_right) << c.what;
        EXPECT_FLOAT_EQ(track.rect.height(), 200.0F) << c.what;
        // A fifth of the content shows, so the handle is a fifth of the track.
        EXPECT_FLOAT_EQ(handle.rect.height(), 40.0F) << c.what;
    }
}

TEST(ScrollArea, AlwaysShownBarFillsItsTrackWhenEverythingFits) {
    Rig r;
    auto style = std::make_shared<Style>(Style::dark());
    style->spacing.scroll.floating = false;
    r.style = style;
    r.options.content_height = 50;
    r.options.shrink_to_content = false;
    r.frame();
    // Either outcome counts as no bar: nothing was logged at all, or too few rectangles were found
    // and the default pair came back.
    EXPECT_TRUE(r.h.ctx.shape_log().layers().empty() || bar_shapes(r.h).first.rect.height() == 0)
        << "no bar unless asked for";
    // With 50 of content in 200 there is nothing to scroll, so the handle has to cover the track
    // exactly.
    r.options.always_show_bar = true;
    r.frame();
    const auto [track, handle] = bar_shapes(r.h);
    EXPECT_FLOAT_EQ(track.rect.height(), 200.0F);
    EXPECT_EQ(handle.rect, track.rect);
}

}  // namespace
}  // namespace ondrel::gui
