/*
 * Feeds pointer, keyboard and wheel events to small widget builds and checks the responses that
 * come back over the following frames. Events are queued on the Harness, a frame call delivers
 * them to the build, and the build stores each Response where the test can read it. How many
 * frames follow an event matters: clicks show in the frame that gets the release, while a focus
 * change made with Tab reaches the responses one frame later. Tests that aim at a widget settle
 * the build first, so it has a place before the pointer arrives.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;

// One button at a fixed place; the last frame's response is kept.
struct OneButton {
    // Tests pass this object with std::ref so that the frames write here and not into a copy.
    Response last;
    int clicks = 0;
    void operator()(Ui& ui) {
        // Senses both clicks and drags, so how far the pointer travels between press and release
        // decides which of the two is reported.
        last = ui.allocate_rect(Rect{{100, 100}, {200, 140}}, Sense::click_and_drag());
        if (last.clicked) ++clicks;
    }
};

TEST(Interaction, AClickIsAPressAndAReleaseInside) {
    struct Case {
        const char* name;
        Vec2 press;
        Vec2 release;
        bool clicked;
    };
    // The first case moves by (2, 1) and still clicks. The last moves 80 to the right and stays
    // inside the button, yet is no click because it has become a drag.
    const Case cases[] = {
        {"inside", {150, 120}, {152, 121}, true},
        {"released outside", {150, 120}, {300, 300}, false},
        {"pressed outside", {50, 50}, {150, 120}, false},
        {"moved past the drag threshold inside", {110, 120}, {190, 120}, false},
    };
    for (const auto& c : cases) {
        Harness h;
        OneButton b;
        h.settle(std::ref(b));
        h.move(c.press);
        h.press(c.press);
        h.frame(std::ref(b));
        // With the button still held, the flag follows the press position alone: true for the
        // three cases that press inside, false for (50, 50).
        EXPECT_EQ(b.last.is_pointer_button_down_on, Rect({100, 100}, {200, 140}).contains(c.press))
            << c.name;
        h.move(c.release);
        h.release(c.release);
        h.frame(std::ref(b));
        EXPECT_EQ(b.clicks, c.clicked ? 1 : 0) << c.name;
        // One more frame without input, after which the released button must no longer count as
        // held.
        h.frame(std::ref(b));
        EXPECT_FALSE(b.last.is_pointer_button_down_on) << c.name;
    }
}

TEST(Interaction, PressAndReleaseInOneFrameClickOnce) {
    Harness h;
    OneButton b;
    h.settle(std::ref(b));
    // Queues the press and the release together, so a single frame has to recognise both.
    h.click({150, 120});
    h.frame(std::ref(b));
    EXPECT_EQ(b.clicks, 1);
    // A frame without input must not report the same click again.
    h.frame(std::ref(b));
    EXPECT_EQ(b.clicks, 1);
}

TEST(Interaction, AClickKnowsWhereItsPressHappened) {
    Harness h;
    OneButton b;
    h.settle(std::ref(b));
    // Pressed in one frame, released a little further on in the next.
    h.move({150, 120});
    h.press({150, 120});
    h.frame(std::ref(b));
    // A press alone gives no position yet; it comes with the click.
    EXPECT_FALSE(b.last.press_pos);
    h.move({153, 122});
    h.release({153, 122});
    h.frame(std::ref(b));
    ASSERT_TRUE(b.last.clicked);
    // The press position, not the release at (153, 122). Moving by (3, 2) is still short of a
    // drag.
    EXPECT_EQ(b.last.press_pos, (Vec2{150, 120}));
    h.frame(std::ref(b));
    EXPECT_FALSE(b.last.press_pos);
    // The button has focus now: Enter clicks it without a press.
    h.key(Key::Enter);
    h.frame(std::ref(b));
    // A click from the keyboard has no press, so code that uses press_pos must handle an empty
    // value even when clicked is set.
    ASSERT_TRUE(b.last.keyboard_activated);
    EXPECT_FALSE(b.last.press_pos);
}

TEST(Interaction, TwoQuickClicksMakeADoubleClick) {
    Harness h;
    OneButton b;
    h.settle(std::ref(b));
    h.click({150, 120});
    h.frame(std::ref(b));
    EXPECT_FALSE(b.last.double_clicked);
    h.click({151, 120});
    h.frame(std::ref(b));
    EXPECT_TRUE(b.last.double_clicked);

    // Too slow: two single clicks.
    h.time += 1.0;
    h.click({150, 120});
    h.frame(std::ref(b));
    h.time += 0.5;
    h.click({150, 120});
    h.frame(std::ref(b));
    EXPECT_FALSE(b.last.double_clicked);
}

TEST(Interaction, ADragReportsStartDeltasAndStop) {
    Harness h;
    OneButton b;
    h.settle(std::ref(b));
    h.move({110, 120});
    h.press({110, 120});
    h.frame(std::ref(b));
    // Holding the button without moving is not yet a drag.
    EXPECT_FALSE(b.last.dragged);
    h.move({130, 125});
    h.frame(std::ref(b));
    EXPECT_TRUE(b.last.drag_started);
    EXPECT_TRUE(b.last.dragged);
    // Measured from the press: 130 - 110 = 20 and 125 - 120 = 5. The motion that passed the
    // threshold is not lost.
    EXPECT_EQ(b.last.drag_delta, (Vec2{20, 5}));
    EXPECT_EQ(h.ctx.dragged_id(), b.last.id);
    // The drag goes on outside the widget.
    h.move({400, 300});
    h.frame(std::ref(b));
    EXPECT_TRUE(b.last.dragged);
    // The delta covers one frame, not the whole drag: 400 - 130 = 270 and 300 - 125 = 175.
    EXPECT_EQ(b.last.drag_delta, (Vec2{270, 175}));
    h.release({400, 300});
    h.frame(std::ref(b));
    EXPECT_TRUE(b.last.drag_stopped);
    // The release that ends a drag is not also a click.
    EXPECT_FALSE(b.last.clicked);
    EXPECT_TRUE(h.ctx.dragged_id().is_none());
}

TEST(Interaction, HoverFollowsThePointerAndTheClipRectangle) {
    Harness h;
    Response clipped;
    Response plain;
    auto build = [&](Ui& ui) {
        plain = ui.allocate_rect(Rect{{0, 0}, {100, 100}}, Sense::clickable());
        UiBuilder b;
        // Cuts the widget off at x = 250 although its rectangle runs to 300. So 220 is in the
        // visible part and 280 in the hidden one.
        b.clip_rect = Rect{{200, 0}, {250, 100}};
        Ui child = ui.new_child(std::move(b));
        clipped = child.allocate_rect(Rect{{200, 0}, {300, 100}}, Sense::clickable());
    };
    h.settle(build);
    h.move({50, 50});
    h.frame(build);
    EXPECT_TRUE(plain.hovered);
    EXPECT_FALSE(clipped.hovered);
    h.move({220, 50});
    h.frame(build);
    EXPECT_TRUE(clipped.hovered);
    h.move({280, 50});  // inside the widget, outside its clip rectangle
    h.frame(build);
    EXPECT_FALSE(clipped.hovered);
    h.pending.emplace_back(PointerGoneEvent{});
    h.frame(build);
    EXPECT_FALSE(plain.hovered);
}

TEST(Interaction, DisabledWidgetsNeitherHoverNorClick) {
    Harness h;
    Response r;
    auto build = [&](Ui& ui) {
        // Must come before the widget, as it affects what is added afterwards.
        ui.disable();
        r = ui.allocate_rect(Rect{{0, 0}, {100, 100}}, Sense::clickable());
    };
    h.settle(build);
    h.click({50, 50});
    h.frame(build);
    EXPECT_FALSE(r.hovered);
    EXPECT_FALSE(r.clicked);
    // A disabled widget is left out of the focus order too, so Tab cannot stop on it.
    EXPECT_TRUE(h.ctx.focus_order().empty());
}

// Three focusable buttons in a column; Tab walks them in order.
struct ThreeButtons {
    // One slot for each button, overwritten in each pass. The labels are all the same, so tests
    // tell the buttons apart by index.
    std::vector<Response> r{3};
    void operator()(Ui& ui) {
        for (auto& resp : r) resp = ui.button("B");
    }
};

TEST(Focus, TabWalksTheFocusOrderAndWraps) {
    Harness h;
    ThreeButtons b;
    h.settle(std::ref(b));
    EXPECT_TRUE(h.ctx.focused().is_none());
    const Modifiers shift{false, false, true, false};
    struct Step {
        Key key;
        Modifiers mods;
        int expected;
    };
    // From no focus, Tab goes to 0, 1 and 2, then wraps to 0. Shift+Tab wraps backwards from 0 to
    // 2 and goes on to 1.
    const Step steps[] = {{Key::Tab, {}, 0}, {Key::Tab, {}, 1},    {Key::Tab, {}, 2},
                          {Key::Tab, {}, 0}, {Key::Tab, shift, 2}, {Key::Tab, shift, 1}};
    for (const auto& step : steps) {
        h.key(step.key, step.mods);
        // The first frame takes the key and moves the focus; the second lets the buttons report
        // it.
        h.frame(std::ref(b));
        h.frame(std::ref(b));
        EXPECT_TRUE(b.r[static_cast<std::size_t>(step.expected)].has_focus) << step.expected;
        EXPECT_EQ(h.ctx.focused(), b.r[static_cast<std::size_t>(step.expected)].id);
    }
}

TEST(Focus, GainedAndLostAreReportedOnceAndEnterActivates) {
    Harness h;
    ThreeButtons b;
    h.settle(std::ref(b));
    h.key(Key::Tab);
    h.frame(std::ref(b));
    h.frame(std::ref(b));
    // The gain is reported in the second frame after the key. The third frame must show has_focus
    // without it.
    EXPECT_TRUE(b.r[0].gained_focus);
    h.frame(std::ref(b));
    EXPECT_FALSE(b.r[0].gained_focus);
    EXPECT_TRUE(b.r[0].has_focus);

    h.key(Key::Enter);
    h.frame(std::ref(b));
    EXPECT_TRUE(b.r[0].clicked);
    EXPECT_TRUE(b.r[0].keyboard_activated);

    h.key(Key::Tab);
    h.frame(std::ref(b));
    h.frame(std::ref(b));
    // Both ends of the move are reported in the same frame: the old button loses the focus as the
    // new one gains it.
    EXPECT_TRUE(b.r[0].lost_focus);
    EXPECT_TRUE(b.r[1].gained_focus);
}

TEST(Focus, AClickFocusesAndAClickOnNothingUnfocuses) {
    Harness h;
    ThreeButtons b;
    h.settle(std::ref(b));
    // Read after settling, because the button's rectangle is filled in by the build.
    const Vec2 second = b.r[1].rect.center();
    h.click(second);
    h.frame(std::ref(b));
    EXPECT_TRUE(b.r[1].has_focus);
    h.click({700, 500});
    h.frame(std::ref(b));
    h.frame(std::ref(b));
    EXPECT_TRUE(h.ctx.focused().is_none());
}

TEST(Focus, AWidgetThatIsNoLongerDrawnLosesTheFocus) {
    Harness h;
    bool show = true;
    Response r;
    auto build = [&](Ui& ui) {
        if (show) r = ui.button("gone soon");
    };
    h.settle(build);
    h.key(Key::Tab);
    h.frame(build);
    EXPECT_FALSE(h.ctx.focused().is_none());
    // The old response stays in r once the button is gone, so the check below asks the context and
    // not r.
    show = false;
    h.frame(build);
    EXPECT_TRUE(h.ctx.focused().is_none());
}

TEST(Input, AConsumedKeyIsInvisibleToLaterWidgets) {
    Harness h;
    constexpr Modifiers kCtrl{false, true, false, false};
    int escapes = 0;
    int arrows = 0;
    // The presses come a frame each.
    h.key(Key::Escape);
    h.key(Key::ArrowDown, kCtrl);
    const auto build = [&](Ui& ui) {
        auto& in = ui.ctx().input();
        if (in.key_pressed(Key::Escape)) {
            ++escapes;
            // Consuming removes the press at once, within the same pass: a second attempt counts 0
            // and key_pressed turns false.
            EXPECT_TRUE(in.consume_key({}, Key::Escape));
            EXPECT_EQ(in.count_and_consume_key({}, Key::Escape), 0U);
            EXPECT_FALSE(in.key_pressed(Key::Escape));
        }
        if (in.key_pressed(Key::ArrowDown)) {
            ++arrows;
            // Modifiers must match exactly.
            EXPECT_FALSE(in.consume_key({}, Key::ArrowDown));
            EXPECT_TRUE(in.consume_key(kCtrl, Key::ArrowDown));
        }
    };
    h.frame(build);
    // The second press is still waiting after the first frame. A count below 8 also shows that the
    // frames come to an end once the input is used up.
    EXPECT_LT(h.frames_on_own(build), 8);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(arrows, 1);
}

TEST(Input, ConsumedKeysNeverReachTheTextEditor) {
    Harness h;
    std::string text;
    const Id edit = Id::from_text("edit");
    bool consume_backspace = false;
    bool consume_escape = false;
    Response r;
    auto build = [&](Ui& ui) {
        // Runs before the editor is built. Later in the pass, the editor would already have acted
        // on the key.
        if (consume_backspace) (void)ui.ctx().input().consume_key({}, Key::Backspace);
        if (consume_escape) (void)ui.ctx().input().consume_key({}, Key::Escape);
        r = ui.text_edit_singleline(text, TextEditOptions{}, edit);
    };
    h.settle(build);
    h.click(r.rect.center());
    h.frame(build);
    h.frame(build);
    ASSERT_TRUE(r.has_focus);
    h.text("abc");
    h.frame(build);
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(r.changed);

    // A Backspace that reaches the editor deletes; a consumed one does not.
    h.key(Key::Backspace);
    h.frame(build);
    EXPECT_EQ(text, "ab");
    consume_backspace = true;
    h.key(Key::Backspace);
    h.frame(build);
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(r.changed);

    // Escape taken first: the editor neither reverts the text nor lets go.
    consume_escape = true;
    h.key(Key::Escape);
    h.frame(build);
    // A second frame gives a loss of focus time to show, so has_focus is not merely left over from
    // before.
    h.frame(build);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(r.has_focus);

    // Escape left to the editor: it gives up focus.
    consume_escape = false;
    h.key(Key::Escape);
    h.frame(build);
    h.frame(build);
    EXPECT_FALSE(r.has_focus);
}

TEST(Focus, TabReachesTheTextEditorAndTypingGoesThere) {
    Harness h;
    std::string text = "rtsp://";
    Response button;
    Response edit;
    auto build = [&](Ui& ui) {
        button = ui.button("Probe");
        edit = ui.text_edit_singleline(text, TextEditOptions{}, Id::from_text("url"));
    };
    h.settle(build);
    // The first Tab reaches the button, the second the editor. Each gets its own frame, so the
    // second starts from the focus set by the first.
    h.key(Key::Tab);
    h.frame(build);
    h.key(Key::Tab);
    h.frame(build);
    h.settle(build);
    ASSERT_TRUE(edit.has_focus);
    EXPECT_FALSE(button.has_focus);
    // Focus from the keyboard selects the whole text, as in a browser's field:
    // typing replaces it; End first appends.
    h.text("cam");
    h.frame(build);
    EXPECT_EQ(text, "cam");
    EXPECT_TRUE(edit.changed);
    // Gets a frame before the next text. It drops any selection and puts the cursor at the end, so
    // "/1" extends "cam" to "cam/1".
    h.key(Key::End);
    h.frame(build);
    h.text("/1");
    h.frame(build);
    EXPECT_EQ(text, "cam/1");
    // Tab moves on (wrapping to the button) and the editor lets go.
    h.key(Key::Tab);
    h.frame(build);
    h.settle(build);
    EXPECT_TRUE(button.has_focus);
    h.text("x");
    h.frame(build);
    EXPECT_EQ(text, "cam/1");
}

TEST(Tooltip, AttachedAtOnceShownAfterTheRestInTheStylesLook) {
    for (const bool styled : {false, true}) {
        Harness h;
        if (styled) {
            // Copies the current style so that the tooltip look is the sole difference between the
            // two runs.
            auto style = std::make_shared<Style>(*h.ctx.style());
            style->visuals.tooltip = {
                CornerRadius::same(3), {2.0F, 1.0F}, FontId{10.0F, FontFamily::Proportional, {}}};
            h.ctx.set_style(std::move(style));
        }
        OneButton b;
        auto build = [&](Ui& ui) {
            b(ui);
            // Uses the response that b has just stored, so the button has to be built first.
            ui.on_hover_text(b.last, "Probe the camera");
        };
        h.settle(build);
        h.move({150, 120});
        h.frame(build);
        // The text is there from the first hovered frame, though no box is drawn until the delay
        // has passed.
        EXPECT_EQ(h.ctx.tooltip(b.last.id), std::optional<std::string_view>("Probe the camera"));
        // Looks the tooltip up by role among the accessibility nodes; no result means that none
        // was drawn this frame.
        auto box = [&h]() -> std::optional<Rect> {
            for (const auto& n : h.ctx.accessibility().nodes())
                if (n.role == Role::Tooltip) return n.rect;
            return std::nullopt;
        };
        EXPECT_EQ(box(), std::nullopt) << styled;
        // Moves the clock on by exactly the delay, with the pointer at rest, so reaching the delay
        // is already enough.
        h.time += h.ctx.style()->interaction.tooltip_delay;
        h.frame(build);
        const auto shown = box();
        ASSERT_TRUE(shown.has_value()) << styled;
        // 12 right of and 18 below the pointer; the text inside the margin.
        EXPECT_EQ(shown->min, (Vec2{162.0F, 138.0F})) << styled;
        const std::string corner = styled ? "r=[3,3,3,3]" : "r=[6,6,6,6]";
        // The box starts at (162, 138). The default margin of 8 by 5 puts the text at (170, 143),
        // the styled one of 2 by 1 at (164, 139).
        const std::string text_at = styled ? "text (164,139)" : "text (170,143)";
        const std::string size = styled ? "proportional 10" : "proportional 12.5";
        bool rect_seen = false;
        bool text_seen = false;
        // The log also holds other shapes, so the lines are searched for the box and its text
        // instead of being read by index.
        for (const auto& l : h.ctx.shape_log().describe()) {
            rect_seen = rect_seen ||
                        (l.starts_with("rect (162,138)") && l.find(corner) != std::string::npos);
            text_seen = text_seen || (l.starts_with(text_at) && l.find(size) != std::string::npos);
        }
        EXPECT_TRUE(rect_seen) << styled;
        EXPECT_TRUE(text_seen) << styled;
        // Pointer gone: hidden again.
        h.move({500, 500});
        h.frame(build);
        EXPECT_EQ(box(), std::nullopt) << styled;
    }
}

TEST(Input, WheelMovementIsPendingUntilTaken) {
    Harness h;
    h.pending.emplace_back(WheelEvent{{0, 2.0F}, {}});
    // Wheel events in one frame add up with their signs: 2.0 - 0.5 = 1.5.
    h.pending.emplace_back(WheelEvent{{0, -0.5F}, {}});
    Vec2 before;
    Vec2 after;
    h.frame([&](Ui& ui) {
        auto& in = ui.ctx().input();
        before = in.pending_scroll();
        // Whoever uses the scroll clears it this way, so that code running later in the pass finds
        // nothing left.
        in.set_pending_scroll({});
        after = in.pending_scroll();
    });
    EXPECT_EQ(before, (Vec2{0, 1.5F}));
    EXPECT_EQ(after, (Vec2{0, 0}));
}

}  // namespace
}  // namespace ondrel::gui
