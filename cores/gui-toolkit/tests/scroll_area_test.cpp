#include "ondrel/gui/scroll_area.hpp"

#include <gtest/gtest.h>

#include "harness.hpp"

namespace ondrel::gui {
namespace {

struct Rig {
    testing::Harness h;
    ScrollAreaOptions options;
    ScrollAreaOutput out;
    Rect viewport_seen;
    Vec2 pending_after;

    Rig() {
        options.id = Id::from_value(3);
        options.max_height = 200;
        options.content_height = 1000;
    }
    void frame() {
        h.frame([&](Ui& ui) {
            out = show_scroll_area(ui, options,
                                   [&](Ui&, Rect viewport) { viewport_seen = viewport; });
            pending_after = ui.ctx().input().pending_scroll();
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
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 50.0F);
    EXPECT_EQ(r.viewport_seen.min.y, 50.0F);
    EXPECT_EQ(r.viewport_seen.max.y, 250.0F);
    EXPECT_EQ(r.pending_after.y, 0.0F) << "the area took the wheel";

    r.h.move({r.out.viewport.center().x, r.out.viewport.max.y + 100});
    r.h.pending.emplace_back(WheelEvent{{0, -50}, {}});
    r.frame();
    EXPECT_EQ(r.out.offset, 50.0F) << "the wheel away from the area";

    r.options.forced_offset = 5000;
    r.frame();
    EXPECT_EQ(r.out.offset, 800.0F);
    r.options.forced_offset.reset();
    r.options.stick_to_end = true;
    r.options.content_height = 1100;
    r.frame();
    EXPECT_EQ(r.out.offset, 900.0F) << "sticks to the end it was at";
}

TEST(ScrollArea, ShrinksToShortContentAndDragsTheBar) {
    Rig r;
    r.options.content_height = 120;
    r.frame();
    EXPECT_FLOAT_EQ(r.out.viewport.height(), 120.0F);
    EXPECT_EQ(r.out.max_offset, 0.0F);

    Rig d;
    d.frame();
    const Vec2 bar{d.out.viewport.max.x + 6, d.out.viewport.min.y + 10};
    d.h.move(bar);
    d.h.press(bar);
    d.frame();
    d.h.move({bar.x, bar.y + 20});
    d.frame();
    EXPECT_FLOAT_EQ(d.out.offset, 100.0F) << "20 points of bar are 100 of content";
}

}  // namespace
}  // namespace ondrel::gui
