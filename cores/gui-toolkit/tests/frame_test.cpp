/*
 * Drives whole GUI frames through a Harness and checks what the context does around a build
 * callback: repeating passes, scheduling repaints, giving the pointer to the upper layer, closing
 * and placing popups, recording accessibility nodes and keeping the caller's ImGui context. Input
 * is queued on the harness first and takes effect in the next frame call, which runs the callback
 * once per pass and returns the pass count. Tests that expect a widget to react to a click settle
 * the build first, so the widgets are laid out before the input arrives. Responses captured by
 * reference hold what the last pass wrote.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;
using namespace std::chrono_literals;

TEST(Passes, ADiscardedPassRunsAgainAndOnlyTheLastIsRendered) {
    Harness h;
    std::vector<std::size_t> seen;
    std::vector<bool> discarding;
    const auto out = h.frame([&](Ui& ui) {
        auto& ctx = ui.ctx();
        seen.push_back(ctx.pass_index());
        // The colour marks the pass: red in pass 0, black in pass 1. Finding #000000ff in the log
        // therefore proves that the red rectangle was thrown away with its pass.
        ui.painter().rect_filled(Rect{{0, 0}, {10, 10}}, {},
                                 Color32::from_rgb(ctx.pass_index() == 0 ? 255 : 0, 0, 0));
        if (ctx.pass_index() == 0) ctx.request_discard("measure menu width");
        // Read after the request, so pass 0 already sees its own discard. Pass 1 makes no request
        // and reads false, which shows that the flag does not carry over.
        discarding.push_back(ctx.will_discard());
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(discarding, (std::vector<bool>{true, false}));
    EXPECT_EQ(out.passes, 2U);
    // Counts passes rather than frames: this single frame adds two.
    EXPECT_EQ(h.ctx.cumulative_pass_nr(), 2U);
    ASSERT_EQ(h.ctx.discard_reasons().size(), 1U);
    EXPECT_EQ(h.ctx.discard_reasons()[0], "measure menu width");
    // Only the second pass's shapes are in the log.
    const auto lines = h.ctx.shape_log().describe();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("fill=#000000ff"), std::string::npos);
}

TEST(Passes, DiscardsStopAtTheLimitAndAskForAnotherFrame) {
    Harness h;
    h.ctx.set_max_passes(3);
    std::size_t passes = 0;
    const auto out = h.frame([&](Ui& ui) {
        ++passes;
        // Each pass asks again, so nothing but the limit ends the frame. With a limit of 3, the
        // request of the third pass cannot be met and turns into a repaint deadline instead.
        ui.ctx().request_discard("always");
    });
    EXPECT_EQ(passes, 3U);
    EXPECT_EQ(out.passes, 3U);
    EXPECT_EQ(h.ctx.cumulative_pass_nr(), 3U);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
}

// A pass that measured anew is run again within the frame when nothing of the
// frame's input would be done twice by it; else the next frame is asked for.
TEST(Passes, ARelayoutRunsThePassAgainUnlessTheFramesInputActs) {
    // One kind of input and the pass count it should lead to: 2 when the relayout is done within
    // the frame, 1 when it is put off to the next.
    struct Case {
        const char* input;
        std::function<void(Harness&)> give;
        std::size_t passes;
    };
    const std::vector<Case> cases = {
        {"none", [](Harness&) {}, 2},
        {"pointer motion",
         [](Harness& h) {
             h.move({5, 5});
         },
         2},
        {"pointer gone", [](Harness& h) { h.pending.emplace_back(PointerGoneEvent{}); }, 2},
        {"window focus", [](Harness& h) { h.pending.emplace_back(WindowFocusEvent{true}); }, 2},
        {"a click",
         [](Harness& h) {
             h.click({5, 5});
         },
         1},
        {"a key", [](Harness& h) { h.key(Key::ArrowDown); }, 1},
        {"text", [](Harness& h) { h.text("a"); }, 1},
        {"a wheel turn",
         [](Harness& h) {
             h.pending.emplace_back(WheelEvent{{0.0F, -40.0F}, {}});
         },
         1},
        {"motion with a button held",
         [](Harness& h) {
             h.press({5, 5});
             // The press gets a frame of its own, so the measured frame holds nothing but motion
             // and the held button alone makes the difference.
             h.frame([](Ui&) {});
             h.move({30, 5});
         },
         1},
    };
    for (const Case& c : cases) {
        Harness h;
        c.give(h);
        // Setting up may already have asked for a repaint, as the extra frame of the last case
        // can. Clearing here ties the deadline checked below to the measured frame.
        h.ctx.repaint_scheduler()->clear();
        const auto out = h.frame([](Ui& ui) {
            if (ui.ctx().pass_index() == 0) ui.ctx().request_relayout("measured");
        });
        EXPECT_EQ(out.passes, c.passes) << c.input;
        // The two outcomes exclude each other: a relayout done in the frame leaves no deadline,
        // one put off must leave one or the new measurement would never be drawn.
        EXPECT_EQ(h.ctx.repaint_scheduler()->deadline().has_value(), c.passes == 1) << c.input;
    }
    // No pass left: the next frame.
    Harness h;
    h.ctx.set_max_passes(1);
    EXPECT_EQ(h.frame([](Ui& ui) { ui.ctx().request_relayout("measured"); }).passes, 1U);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
}

TEST(Passes, EachPassSeesTheSameInputAndAClickCountsOnlyInTheKeptPass) {
    Harness h;
    Response r;
    int clicked_passes = 0;
    auto build = [&](Ui& ui) {
        r = ui.allocate_rect(Rect{{0, 0}, {50, 50}}, Sense::clickable());
        if (r.clicked) ++clicked_passes;
        // Asks for a discard just when pass 0 sees the click, so frames without a click are not
        // repeated by this callback.
        if (ui.ctx().pass_index() == 0 && r.clicked) ui.ctx().request_discard("again");
    };
    h.settle(build);
    h.click({10, 10});
    h.frame(build);
    EXPECT_EQ(clicked_passes, 2);  // both passes see the click
    EXPECT_TRUE(r.clicked);
    h.frame(build);
    EXPECT_FALSE(r.clicked);  // and the next frame does not
}

TEST(Repaint, RequestsKeepTheEarliestAndWakeFromAnyThread) {
    RepaintScheduler s;
    // Atomic because the waker also runs on the worker thread, inside its request.
    std::atomic<int> wakes{0};
    s.set_waker([&] { ++wakes; });
    // Taken before the first request, so that request's deadline cannot be earlier than t0 +
    // 200ms. A deadline below that must come from the worker's 50ms request.
    const auto t0 = RepaintScheduler::Clock::now();
    s.request_repaint_after(200ms);
    s.request_repaint_after(500ms);  // later: changes nothing, wakes nobody
    EXPECT_EQ(wakes.load(), 1);
    std::thread worker([&] { s.request_repaint_after(50ms); });
    worker.join();
    EXPECT_EQ(wakes.load(), 2);
    const auto deadline = s.deadline();
    ASSERT_TRUE(deadline);
    EXPECT_LT(*deadline, t0 + 200ms);
    EXPECT_FALSE(s.take_if_due(t0));
    // A deadline counts as due at its exact time, and taking it clears it.
    EXPECT_TRUE(s.take_if_due(*deadline));
    EXPECT_FALSE(s.deadline());
}

TEST(Layers, AForegroundAreaTakesThePointerFromTheWidgetBeneath) {
    Harness h;
    Response under;
    Response over;
    auto build = [&](Ui& ui) {
        under = ui.allocate_rect(Rect{{0, 0}, {200, 200}}, Sense::clickable());
        AreaOptions a;
        a.id = Id::from_text("overlay");
        a.pos = {50, 50};
        ui.ctx().show_area(a, [&](Ui& area) {
            over = area.allocate_rect(Rect{{50, 50}, {100, 100}}, Sense::clickable());
        });
    };
    h.settle(build);
    // Inside both rectangles, since the overlay spans 50 to 100 on each axis. The later click at
    // (150, 150) lies in the lower widget alone.
    h.click({75, 75});
    h.frame(build);
    EXPECT_TRUE(over.clicked);
    EXPECT_FALSE(under.clicked);
    h.click({150, 150});
    h.frame(build);
    EXPECT_TRUE(under.clicked);
    EXPECT_FALSE(over.clicked);
    // Areas paint above the background layer.
    const auto& log = h.ctx.shape_log();
    (void)log;
    EXPECT_EQ(*h.ctx.layer_at({75, 75}), (LayerId{Order::Foreground, Id::from_text("overlay")}));
}

TEST(Popups, OpenUntilAPressOutsideOrEscape) {
    Harness h;
    const Id popup = Id::from_text("popup");
    Response anchor;
    Response item;
    bool shown = false;
    auto build = [&](Ui& ui) {
        anchor = ui.button("open");
        // Toggled before popup_below is called, so that call already works with the new state in
        // the same pass.
        if (anchor.clicked) ui.ctx().toggle_popup(popup);
        shown = ui.popup_below(popup, anchor, 150.0F, [&](Ui& p) { item = p.button("item"); });
    };
    h.settle(build);
    h.click(anchor.rect.center());
    h.frame(build);
    h.frame(build);
    ASSERT_TRUE(shown);
    EXPECT_GE(item.rect.min.y, anchor.rect.max.y);
    // A click inside leaves it open; the item gets it.
    h.click(item.rect.center());
    h.frame(build);
    EXPECT_TRUE(item.clicked);
    EXPECT_TRUE(shown);
    h.click({700, 500});
    h.frame(build);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(h.ctx.is_popup_open(popup));

    h.click(anchor.rect.center());
    h.frame(build);
    h.frame(build);
    ASSERT_TRUE(shown);
    h.key(Key::Escape);
    h.frame(build);
    EXPECT_FALSE(shown);
    // Clicking the anchor again toggles it closed, not closed-and-reopened.
    h.click(anchor.rect.center());
    h.frame(build);
    h.frame(build);
    ASSERT_TRUE(shown);
    // The anchor lies outside the popup, so this press is also an outside press. If that closed
    // the popup first, the toggle that follows would open it again.
    h.click(anchor.rect.center());
    h.frame(build);
    h.frame(build);
    EXPECT_FALSE(shown);
}

TEST(Popups, StayOnTheScreenNearItsRightEdge) {
    // Anchor's left edge at 100, 700 and 790 on an 800-wide screen; the
    // popup's item sits inside the default margin of 6.
    for (const float left : {100.0F, 700.0F, 790.0F}) {
        Harness h;
        const Id popup = Id::from_text("popup");
        Response item;
        auto build = [&](Ui& ui) {
            const Response anchor =
                ui.allocate_rect(Rect{{left, 10}, {left + 10, 30}}, Sense::clickable());
            // Opened anew in each pass, so the placement can be checked without clicking the
            // anchor.
            ui.ctx().open_popup(popup);
            (void)ui.popup_below(popup, anchor, 150.0F, [&](Ui& p) { item = p.button("item"); });
        };
        h.settle(build);
        // A popup 150 wide can start no further right than 800 - 150 = 650. With the margin, left
        // = 100 gives 106, while 700 and 790 both give 656.
        EXPECT_EQ(item.rect.min.x, std::min(left, 650.0F) + 6.0F) << left;
        EXPECT_EQ(item.rect.min.y, 38.0F) << left;
    }
}

TEST(Accessibility, RolesLabelsAndNeverAMaskedValue) {
    Harness h;
    std::string secret = "hunter2";
    std::string name = "alice";
    const Id pw = Id::from_text("pw");
    const Id user = Id::from_text("user");
    h.frame([&](Ui& ui) {
        ui.label("Credentials");
        (void)ui.button("Sign in");
        // One options object serves both editors. What is set after the first call applies to the
        // password field alone, and each hint becomes the accessible label.
        TextEditOptions o;
        o.hint = "User name";
        (void)ui.text_edit_singleline(name, o, user);
        o.hint = "Password";
        o.password = true;
        o.invalid = true;
        o.description = "wrong password";
        (void)ui.text_edit_singleline(secret, o, pw);
        ui.disable();
        (void)ui.button("Disabled");
    });
    const auto& log = h.ctx.accessibility();
    // Nodes come in call order: label, button, user, password, disabled button. The fixed indices
    // 0, 1 and 4 rely on this.
    ASSERT_EQ(log.nodes().size(), 5U);
    EXPECT_EQ(log.nodes()[0].role, Role::Label);
    EXPECT_EQ(log.text(log.nodes()[0].label), "Credentials");
    EXPECT_EQ(log.nodes()[1].role, Role::Button);
    const auto* u = log.find(user);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(log.text(u->label), "User name");
    ASSERT_TRUE(u->value);
    EXPECT_EQ(log.text(*u->value), "alice");
    const auto* p = log.find(pw);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->masked);
    EXPECT_TRUE(p->invalid);
    // A masked field has no value at all in the log, not even a placeholder.
    EXPECT_FALSE(p->value);
    EXPECT_EQ(log.text(p->description), "wrong password");
    for (const auto& node : log.nodes()) {
        EXPECT_EQ(log.text(node.label).find("hunter2"), std::string_view::npos);
    }
    EXPECT_FALSE(log.nodes()[4].enabled);
}

TEST(Context, LeavesTheCallersImGuiContextCurrent) {
    ImGuiContext* mine = ImGui::CreateContext();
    ImGui::SetCurrentContext(mine);
    {
        // The inner scope destroys the harness before the next check, so its teardown is covered
        // too.
        Harness h;
        EXPECT_EQ(ImGui::GetCurrentContext(), mine);
        h.frame([](Ui& ui) { ui.label("x"); });
        EXPECT_EQ(ImGui::GetCurrentContext(), mine);
    }
    EXPECT_EQ(ImGui::GetCurrentContext(), mine);
    ImGui::DestroyContext(mine);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace ondrel::gui
