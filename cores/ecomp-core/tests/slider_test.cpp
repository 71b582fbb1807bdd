/*
 * Checks an integer slider twice over: its snap and step arithmetic as plain functions, then the
 * widget as drawn and driven in a themed test harness. Most widget tests go through `show`, which
 * draws one frame and hands back the response along with what the accessibility tree says of the
 * slider. Input queued on the harness between two frames takes effect in the next one, so the
 * tests draw once to learn the slider's id or rectangle, queue keys or pointer moves, then draw
 * again. The value lives in the test and is passed by reference, so it carries over from frame to
 * frame.
 */
#include "ondrel/ecomp/slider.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"

namespace ondrel::ecomp {
namespace {

using testing::ThemedHarness;

// Fields not named here keep the defaults of SliderOptions, so the cases differ in range, step and
// texts alone.
SliderOptions slider(std::string_view id, std::string_view label, std::string_view suffix,
                     std::int64_t min, std::int64_t max, std::int64_t step) {
    SliderOptions o;
    o.id = id;
    o.label = label;
    o.suffix = suffix;
    o.min = min;
    o.max = max;
    o.step = step;
    return o;
}

// 30 stops, so 29 steps between the ends; the fraction of the rail for a value v is (v - 1) / 29.
const SliderOptions kSeconds = slider("duration", "Capture", " s", 1, 30, 1);
// (15000 - 1000) / 500 gives 28 steps; the paging and pointer expectations below are worked out
// from that number.
const SliderOptions kMillis = slider("timeout", "Timeout", " ms", 1000, 15000, 500);
// Stops 0, 3, 6, 9 and the end 10.
const SliderOptions kOffGrid = slider("odd", "Odd", "", 0, 10, 3);

// Shared by the frames so that a position measured in one still hits the slider in the next, and
// so that the row test can work out absolute x positions.
constexpr gui::Vec2 kOrigin{20.0F, 20.0F};

// Node and text are copies, so they stay usable after later frames. The node is empty when no
// slider was reported, which is why callers assert on it before reading it.
struct Shown {
    gui::Response response;
    std::optional<gui::AccessNode> node;
    std::string value_text;
};

// One frame with the slider at a fixed place; `before` runs first in the frame.
Shown show(ThemedHarness& t, std::int64_t& value, const SliderOptions& o, bool enabled = true,
           const std::function<void(gui::Ui&)>& before = {}) {
    Shown s;
    t.frame([&](gui::Ui& ui) {
        if (before) before(ui);
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size(kOrigin, {400.0F, 100.0F});
        b.layout = gui::Layout::left_to_right(gui::Align::Center);
        // Disabling goes through the child Ui and not through the slider options, so these tests
        // cover the state a slider inherits from its parent.
        b.disabled = !enabled;
        gui::Ui child = ui.new_child(std::move(b));
        s.response = show_slider(child, value, o);
    });
    // With several sliders in the frame the last one would win; callers draw a single one.
    for (const auto& n : t.h.ctx.accessibility().nodes()) {
        if (n.role != gui::Role::Slider) continue;
        s.node = n;
        if (n.value) s.value_text = std::string(t.h.ctx.accessibility().text(*n.value));
    }
    return s;
}

// Snapping goes to the nearest stop, while stepping from between two stops goes to the neighbour
// on that side. From 1250 a step up gives 1500, not the 2000 that snapping first and then stepping
// would give.
TEST(Slider, StopsSnapAndStep) {
    struct Case {
        const SliderOptions* o;
        std::int64_t from;
        std::int64_t snap;
        std::int64_t up;
        std::int64_t down;
    };
    const std::vector<Case> cases = {
        {&kSeconds, 5, 5, 6, 4},
        {&kSeconds, 1, 1, 2, 1},
        {&kSeconds, 30, 30, 30, 29},
        {&kSeconds, 0, 1, 2, 1},      // below the range counts as min
        {&kSeconds, 99, 30, 30, 29},  // above as max
        {&kMillis, 5000, 5000, 5500, 4500},
        {&kMillis, 1234, 1000, 1500, 1000},  // between stops: to the neighbours
        {&kMillis, 1250, 1500, 1500, 1000},  // halfway snaps up
        {&kMillis, 15000, 15000, 15000, 14500},
        {&kOffGrid, 9, 9, 10, 6},
        {&kOffGrid, 10, 10, 10, 9},  // the end is a stop of its own
        {&kOffGrid, 8, 9, 9, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.o->id << " from " << c.from);
        EXPECT_EQ(slider_snap(c.from, *c.o), c.snap);
        EXPECT_EQ(slider_step_up(c.from, *c.o), c.up);
        EXPECT_EQ(slider_step_down(c.from, *c.o), c.down);
    }
    // A step below 1 counts as 1; a max below min collapses the range.
    const SliderOptions zero_step = slider("zero", "", "", 0, 4, 0);
    EXPECT_EQ(slider_step_up(2, zero_step), 3);
    const SliderOptions inverted = slider("inverted", "", "", 5, 1, 1);
    // With min 5 and max 1 the range is the single value 5, so snapping and stepping up both end
    // there.
    EXPECT_EQ(slider_snap(3, inverted), 5);
    EXPECT_EQ(slider_step_up(5, inverted), 5);
    // The whole 64-bit range does not overflow.
    const SliderOptions huge = slider("huge", "", "", INT64_MIN, INT64_MAX, 1);
    // The distance from min to max here is 2^64 - 1, more than a signed 64-bit integer holds, so
    // the step arithmetic cannot rest on a plain signed max - min.
    EXPECT_EQ(slider_step_up(INT64_MAX - 1, huge), INT64_MAX);
    EXPECT_EQ(slider_step_down(INT64_MIN + 1, huge), INT64_MIN);
}

// Page keys move by a tenth of the steps, rounded, but by at least one: 29 steps give 3, so 10
// becomes 13, while the 4 steps of the uneven slider give 1, so four presses walk 0, 3, 6, 9, 10.
// Moves past an end stop at it, as from 14000 to 15000.
TEST(Slider, KeysMoveTheFocusedSlider) {
    struct Case {
        const SliderOptions* o;
        std::int64_t from;
        std::vector<gui::Key> keys;
        std::int64_t to;
    };
    using gui::Key;
    const std::vector<Case> cases = {
        {&kMillis, 5000, {Key::ArrowRight}, 5500},
        {&kMillis, 5000, {Key::ArrowUp}, 5500},
        {&kMillis, 5000, {Key::ArrowLeft}, 4500},
        {&kMillis, 5000, {Key::ArrowDown}, 4500},
        {&kMillis, 5000, {Key::ArrowRight, Key::ArrowRight, Key::ArrowRight}, 6500},
        {&kMillis, 5000, {Key::Home}, 1000},
        {&kMillis, 5000, {Key::End}, 15000},
        // A tenth of 28 steps is 3 steps.
        {&kMillis, 5000, {Key::PageUp}, 6500},
        {&kMillis, 5000, {Key::PageDown}, 3500},
        {&kMillis, 14000, {Key::PageUp}, 15000},
        {&kMillis, 1000, {Key::ArrowLeft}, 1000},
        {&kMillis, 15000, {Key::ArrowRight}, 15000},
        {&kMillis, 1234, {Key::ArrowRight}, 1500},
        {&kSeconds, 10, {Key::PageUp}, 13},
        {&kSeconds, 30, {Key::Home, Key::ArrowRight}, 2},
        {&kOffGrid, 0, {Key::PageUp, Key::PageUp, Key::PageUp, Key::PageUp}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.o->id << " from " << c.from << ", " << c.keys.size() << " keys");
        ThemedHarness t;
        std::int64_t value = c.from;
        // The first frame is needed to learn the slider's id; the focus is then requested by that
        // id in a second frame, before any key is queued.
        const Shown first = show(t, value, *c.o);
        ASSERT_TRUE(first.node.has_value());
        (void)show(t, value, *c.o, true,
                   [&](gui::Ui& ui) { ui.ctx().request_focus(first.node->id); });
        // Given between two frames, the keys reach the slider a frame each.
        for (const Key k : c.keys) t.h.key(k);
        Shown s = show(t, value, *c.o);
        // A response speaks for its own frame, so the changes are gathered over all frames that
        // take a key.
        bool changed = s.response.changed;
        // Further keys are handled in follow-up frames, drawn for as long as a repaint is due. The
        // cap of 10 ends the loop even if repaints keep being requested, and leaves room for the
        // longest key list, which has four.
        for (int i = 0; i < 10 && t.h.ctx.repaint_scheduler()->take_if_due(
                                      gui::RepaintScheduler::Clock::now());
             ++i) {
            s = show(t, value, *c.o);
            changed = changed || s.response.changed;
        }
        EXPECT_EQ(value, c.to);
        // Pressing against an end, such as ArrowLeft at 1000, must not report a change.
        EXPECT_EQ(changed, c.to != c.from);
        EXPECT_TRUE(s.response.has_focus);
    }
}

TEST(Slider, KeysWithoutFocusOrWhileDisabledStayInTheQueue) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "not focused" : "disabled and focused");
        ThemedHarness t;
        std::int64_t value = 5000;
        const Shown first = show(t, value, kMillis, enabled);
        ASSERT_TRUE(first.node.has_value());
        // The disabled slider is given the focus on purpose: otherwise the missing focus alone
        // could explain why the key is left.
        if (!enabled) {
            (void)show(t, value, kMillis, enabled,
                       [&](gui::Ui& ui) { ui.ctx().request_focus(first.node->id); });
        }
        bool left_over = false;
        t.h.key(gui::Key::End);
        // Drawn by hand because `show` has no hook after the slider, and the queue must be looked
        // at after the slider ran but within the same frame.
        t.frame([&](gui::Ui& ui) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(kOrigin, {400.0F, 100.0F});
            b.disabled = !enabled;
            gui::Ui child = ui.new_child(std::move(b));
            (void)show_slider(child, value, kMillis);
            // Consuming succeeds if End is still queued. Had the slider acted on it, the value
            // would be 15000.
            left_over = ui.ctx().input().consume_key(gui::Modifiers::none(), gui::Key::End);
        });
        EXPECT_EQ(value, 5000);
        EXPECT_TRUE(left_over) << "the slider took a key it does not act on";
    }
}

TEST(Slider, PointerPressAndDragPickTheNearestStop) {
    ThemedHarness t;  // comfortable: 28 high, handle radius 7
    std::int64_t value = 5000;
    const Shown first = show(t, value, kMillis);
    ASSERT_TRUE(first.node.has_value());
    const gui::Rect area = first.node->rect;
    EXPECT_FLOAT_EQ(area.width(), 190.0F);
    EXPECT_FLOAT_EQ(area.height(), 28.0F);
    // The rail is inset by the handle radius at both ends, so the handle stays inside the area;
    // 190 - 14 leaves 176 of travel. `at` maps 0 to 1 onto that travel.
    const float left = area.min.x + 7.0F;
    const float right = area.max.x - 7.0F;
    const float cy = area.center().y;
    const auto at = [&](double t01) {
        return gui::Vec2{left + static_cast<float>(t01) * (right - left), cy};
    };

    t.h.move(at(0.0));
    t.h.press(at(0.0));
    Shown s = show(t, value, kMillis);
    EXPECT_EQ(value, 1000);
    EXPECT_TRUE(s.response.changed);
    EXPECT_TRUE(s.response.has_focus) << "a press gives the keyboard focus";

    // Dragging follows the pointer; 0.52 of 28 steps is 14.56, so stop 15.
    t.h.move(at(0.52));
    (void)show(t, value, kMillis);
    // Stop 15 is 1000 + 15 * 500.
    EXPECT_EQ(value, 8500);
    // Past the end of the rail, and beyond the widget: the end.
    t.h.move({area.max.x + 80.0F, cy + 40.0F});
    (void)show(t, value, kMillis);
    EXPECT_EQ(value, 15000);
    t.h.release({area.max.x + 80.0F, cy + 40.0F});
    (void)show(t, value, kMillis);
    // Moving after the release changes nothing.
    t.h.move(at(0.25));
    // If the drag were still active, a quarter of 28 steps would give stop 7, so 4500.
    s = show(t, value, kMillis);
    EXPECT_EQ(value, 15000);
    EXPECT_FALSE(s.response.changed);

    // A click right of the rail, on the value text, leaves the value alone.
    const gui::Vec2 on_text{area.max.x + 20.0F, cy};
    t.h.click(on_text);
    (void)show(t, value, kMillis);
    EXPECT_EQ(value, 15000);

    t.h.click(at(0.5));
    (void)show(t, value, kMillis);
    // Half of 28 steps is stop 14, so 1000 + 14 * 500.
    EXPECT_EQ(value, 8000);
}

TEST(Slider, DisabledIgnoresThePointer) {
    ThemedHarness t;
    std::int64_t value = 10;
    const Shown first = show(t, value, kSeconds, false);
    ASSERT_TRUE(first.node.has_value());
    EXPECT_FALSE(first.node->enabled);
    // This point is 1 past the start of the rail at mid height, where an enabled slider would go
    // to 1.
    t.h.click(first.node->rect.min + gui::Vec2{8.0F, 14.0F});
    (void)show(t, value, kSeconds, false);
    EXPECT_EQ(value, 10);
}

TEST(Slider, ValueTextAccessibilityAndPaint) {
    ThemedHarness t;
    std::int64_t value = 7;
    const Shown s = show(t, value, kSeconds);
    ASSERT_TRUE(s.node.has_value());
    EXPECT_EQ(t.h.ctx.accessibility().text(s.node->label), "Capture");
    EXPECT_EQ(s.value_text, "7 s");

    // The rail in `border`, the trailing fill in `accent` up to the handle,
    // the handle and the value text after the rail, room for "30 s".
    const auto rects = t.all<gui::RectShape>();
    // Rail and fill are taken from the end of the list, as earlier rectangles may belong to the
    // surroundings. The size check also keeps the unsigned `size() - 2` from wrapping.
    ASSERT_GE(rects.size(), 2U);
    const gui::RectShape& rail = rects[rects.size() - 2];
    const gui::RectShape& fill = rects.back();
    EXPECT_EQ(rail.fill, t.tokens.border);
    EXPECT_EQ(fill.fill, t.tokens.accent);
    EXPECT_FLOAT_EQ(rail.rect.height(), 3.0F);
    EXPECT_FLOAT_EQ(rail.rect.min.x, s.node->rect.min.x + 7.0F);
    EXPECT_FLOAT_EQ(rail.rect.max.x, s.node->rect.max.x - 7.0F);
    // Value 7 is 6 steps above min 1, out of 29.
    const float handle_x = rail.rect.min.x + 6.0F / 29.0F * rail.rect.width();
    EXPECT_FLOAT_EQ(fill.rect.max.x, handle_x);
    const auto circles = t.all<gui::CircleShape>();
    ASSERT_FALSE(circles.empty());
    EXPECT_FLOAT_EQ(circles.back().center.x, handle_x);
    EXPECT_FLOAT_EQ(circles.back().radius, 7.0F);
    EXPECT_EQ(circles.back().fill, t.tokens.surface);
    EXPECT_EQ(circles.back().stroke.color, t.tokens.text);
    const auto texts = t.all<gui::TextShape>();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(t.text_of(texts.back()), "7 s");
    EXPECT_EQ(texts.back().color, t.tokens.text);
    EXPECT_FLOAT_EQ(texts.back().pos.x, s.node->rect.max.x + 8.0F);

    // The row holds the widest value, so a widget after it does not move
    // while the value changes.
    const gui::FontId font{12.5F, gui::FontFamily::Proportional, {}};
    // Measured with the font the value text is expected to use; another size here would shift the
    // expected position below.
    const float room = t.width_of("30 s", font);
    for (const std::int64_t v : {1, 30}) {
        std::int64_t copy = v;
        gui::Rect after;
        t.frame([&](gui::Ui& ui) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(kOrigin, {400.0F, 100.0F});
            b.layout = gui::Layout::left_to_right(gui::Align::Center);
            gui::Ui row = ui.new_child(std::move(b));
            (void)show_slider(row, copy, kSeconds);
            after = row.allocate_exact_size({10.0F, 10.0F}, gui::Sense::hover()).rect;
        });
        // Left edge 20, slider 190, gap 8, room for the widest text, gap 8. The sum does not
        // contain the value, so 1 and 30 must give the same position.
        EXPECT_FLOAT_EQ(after.min.x, kOrigin.x + 190.0F + 8.0F + room + 8.0F) << v;
    }
}

TEST(Slider, FollowsTheDensityAndAScopedTheme) {
    ThemedHarness t;
    // Set before the first frame so that the slider is laid out compact: 24 high with a handle
    // radius of 6, against 28 and 7 when comfortable.
    t.tokens.comfortable = false;
    std::int64_t value = 7;
    const Shown s = show(t, value, kSeconds);
    ASSERT_TRUE(s.node.has_value());
    EXPECT_FLOAT_EQ(s.node->rect.height(), 24.0F);
    EXPECT_FLOAT_EQ(t.all<gui::CircleShape>().back().radius, 6.0F);

    // The light tokens of a scoped region, inside a window themed dark.
    const ThemeTokens light = ThemeTokens::light_preset();
    ThemedHarness dark;
    dark.frame([&](gui::Ui& ui) {
        (void)show_with_scoped_theme(
            ui, light, [&](gui::Ui& inner) { (void)show_slider(inner, value, kSeconds); });
    });
    const auto circles = dark.all<gui::CircleShape>();
    ASSERT_FALSE(circles.empty());
    // The last circle is the handle. Its colours must come from the scoped tokens, not from the
    // theme of the window around it.
    EXPECT_EQ(circles.back().fill, light.surface);
    EXPECT_EQ(circles.back().stroke.color, light.text);
}

TEST(Slider, ValuesOutsideTheRangeAreBroughtInAndNarrowTypesWork) {
    ThemedHarness t;
    std::int64_t wide = 99;
    Shown s = show(t, wide, kSeconds);
    EXPECT_EQ(wide, 30);
    // Bringing 99 down to 30 counts as a change although there was no input; the next frame finds
    // the value in range and reports none.
    EXPECT_TRUE(s.response.changed);
    s = show(t, wide, kSeconds);
    EXPECT_FALSE(s.response.changed);

    // The preferences keep a u16 and a u32.
    std::uint16_t secs = 0;
    std::uint32_t ms = 20000;
    t.frame([&](gui::Ui& ui) {
        (void)show_slider(ui, secs, kSeconds);
        (void)show_slider(ui, ms, kMillis);
    });
    // Both values start outside their ranges, one below and one above, so the corrected value must
    // also be written back through the narrower unsigned types.
    EXPECT_EQ(secs, 1);
    EXPECT_EQ(ms, 15000U);
}

}  // namespace
}  // namespace ondrel::ecomp
