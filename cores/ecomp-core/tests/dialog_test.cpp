/*
 * Drives the modal dialog through simulated frames and checks its size, position, dismissal,
 * painting and layer order. A typical test makes a ThemedHarness, takes the shared startup
 * options, draws through draw() or a local build closure, queues input and draws again, since
 * input is seen by the frame that follows it. What the dialog remembers lives in the harness's
 * context under ids made from one salt, so a test that needs a dialog never shown before makes a
 * new harness. Where the first frames are not the subject, the test settles or draws the dialog
 * before it checks.
 */
#include "ondrel/ecomp/dialog.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/widget_state.hpp"
#include "ondrel/gui/modal.hpp"

namespace ondrel::ecomp {
namespace {

using testing::ThemedHarness;

// The dialog's layer and its stored footer height have ids derived from this salt, which is how
// the tests below find them.
const gui::Id kSalt = gui::Id::from_text("ondrel-startup");

// Leaves measuring before showing at its default, which the tests of the first frame either rely
// on or switch off. The width of 620 fits the 776 points that an 800-wide window leaves, so it is
// not narrowed there.
DialogOptions startup_options() {
    DialogOptions o;
    o.id_salt = kSalt;
    o.title = "Ondrel";
    o.subtitle = std::string_view("Multi-camera RTSP/ONVIF live monitor wall");
    o.close_label = "Enter Studio";
    o.width = 620.0F;
    return o;
}

// A body or footer of exactly `height` points.
std::function<void(gui::Ui&)> block(float height) {
    // The height is captured by value, so the returned callable stays valid after this function
    // ends. It takes the full width on offer, so only the height varies between tests.
    return [height](gui::Ui& ui) { (void)ui.allocate_space({ui.available_width(), height}); };
}

// Draws the dialog with a body and an optional footer; returns its response.
DialogResponse draw(ThemedHarness& t, const DialogOptions& o, float body_h,
                    std::optional<float> footer_h) {
    // Each pass of the frame overwrites this, so the caller gets the response of the last pass.
    DialogResponse r;
    t.frame([&](gui::Ui& ui) {
        const auto body = block(body_h);
        if (footer_h) {
            // A named local, because the reference handed to the dialog must have a live callable
            // behind it until the call returns.
            const auto footer = block(*footer_h);
            r = show_dialog(ui.ctx(), o, body, gui::FunctionRef<void(gui::Ui&)>(footer));
        } else {
            r = show_dialog(ui.ctx(), o, body);
        }
    });
    return r;
}

// True as soon as a repaint has a deadline, whoever asked for it. Tests that want to know about
// the dialog's own request clear the scheduler beforehand.
bool repaint_pending(const gui::Context& ctx) {
    return ctx.repaint_scheduler()->deadline().has_value();
}

// The expected inner width is the outer width less 36, with a floor of 40: 476 gives 440, while 32
// gives 40. The safe area takes a tenth of the window off each side, at most 12 across and 8 down,
// so a 20-point window loses 2.
TEST(DialogSizing, OverWindowSizes) {
    struct Case {
        gui::Vec2 screen;
        float width;
        std::optional<float> max_height;
        gui::Rect safe;
        float w, h, iw;
    };
    // A width that is not a number falls back to the whole safe width: 788 less 12 is 776.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        // compare dialog in a 1000-wide window: 12 off each side
        {{1000, 800}, 820, std::nullopt, {{12, 8}, {988, 792}}, 820, 784, 784},
        {{500, 800}, 820, std::nullopt, {{12, 8}, {488, 792}}, 476, 784, 440},
        {{150, 800}, 820, std::nullopt, {{12, 8}, {138, 792}}, 126, 784, 90},
        // 10 % of 100 is 10, capped at 8
        {{800, 100}, 620, std::nullopt, {{12, 8}, {788, 92}}, 620, 84, 584},
        // narrow: never below 180 while the window allows it
        {{800, 600}, 90, std::nullopt, {{12, 8}, {788, 592}}, 180, 584, 144},
        {{800, 600}, nan, std::nullopt, {{12, 8}, {788, 592}}, 776, 584, 740},
        // a cap below 120 gives way to 120
        {{800, 600}, 620, 50.0F, {{12, 8}, {788, 592}}, 620, 120, 584},
        {{800, 600}, 620, 300.0F, {{12, 8}, {788, 592}}, 620, 300, 584},
        // a tiny window still gets 32 x 32; the inner width stays 40
        {{20, 20}, 620, std::nullopt, {{2, 2}, {34, 34}}, 32, 32, 40},
        {{0, 0}, 620, std::nullopt, {{0, 0}, {32, 32}}, 32, 32, 40},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        t.h.screen = c.screen;
        gui::Rect safe;
        t.frame([&](gui::Ui& ui) { safe = dialog_safe_area(ui.ctx()); });
        EXPECT_EQ(safe, c.safe) << c.screen.x << "x" << c.screen.y;
        const DialogSizing s = dialog_sizing(safe, c.width, c.max_height, std::nullopt);
        // No footer height was passed in, so the expected one is 0.
        EXPECT_EQ(s, (DialogSizing{c.w, c.h, c.iw, 0.0F})) << c.screen.x << "x" << c.screen.y;
    }
    // A footer height that is already known comes back unchanged.
    EXPECT_EQ(dialog_sizing({{0, 0}, {600, 600}}, 400, std::nullopt, 80.0F).footer_height, 80.0F);
}

TEST(Dialog, MeasuringPassIsDiscardedOnceAndTheFirstVisiblePassIsCentred) {
    ThemedHarness t;
    t.h.screen = {1000, 700};
    const DialogOptions o = startup_options();
    // An empty frame goes first, so the frame under test is the dialog's first but not the
    // context's.
    t.h.frame([](gui::Ui&) {});
    DialogResponse first;
    const gui::FrameOutput out = t.frame([&](gui::Ui& ui) {
        const auto body = block(120.0F);
        const auto footer = block(30.0F);
        first = show_dialog(ui.ctx(), o, body, gui::FunctionRef<void(gui::Ui&)>(footer));
    });
    // The measuring pass also measured the body and the footer; the second
    // pass uses what it measured.
    EXPECT_EQ(out.passes, 2U);
    ASSERT_FALSE(t.h.ctx.discard_reasons().empty());
    EXPECT_EQ(t.h.ctx.discard_reasons()[0], kDialogMeasureReason);
    // The correction happened inside the frame, so no later frame is needed for it.
    EXPECT_FALSE(repaint_pending(t.h.ctx));
    EXPECT_FLOAT_EQ(first.rect.width(), 620.0F);
    // Half of the 1000 × 700 window: the visible pass is placed by the measured size, not by a
    // guess.
    EXPECT_NEAR(first.rect.center().x, 500.0F, 0.01F);
    EXPECT_NEAR(first.rect.center().y, 350.0F, 0.01F);
    EXPECT_FALSE(first.dismissed);

    // With the size remembered, later frames run one pass, discard nothing and keep the same rect.
    // A dialog that measured again each time would show up here as a second pass.
    for (int i = 0; i < 3; ++i) {
        const gui::FrameOutput again = t.frame([&](gui::Ui& ui) {
            const auto body = block(120.0F);
            const auto footer = block(30.0F);
            const DialogResponse r =
                show_dialog(ui.ctx(), o, body, gui::FunctionRef<void(gui::Ui&)>(footer));
            EXPECT_EQ(r.rect, first.rect);
        });
        EXPECT_EQ(again.passes, 1U);
        EXPECT_TRUE(t.h.ctx.discard_reasons().empty());
    }
}

// Without a measuring pass of its own, a dialog's first pass is still laid
// out from its corner: a frame the window draws on its own runs it again and
// shows it centred; a frame whose input acts shows nothing and asks for the
// next one, which does.
TEST(Dialog, WithoutMeasureBeforeShowTheFirstFrameIsCentredOrShowsNothing) {
    for (const bool key : {false, true}) {
        ThemedHarness t;
        DialogOptions o = startup_options();
        o.measure_before_show = false;
        t.frame([](gui::Ui&) {});
        // Drops what the empty frame may have asked for, so the pending repaint checked below can
        // come from the dialog's frame alone.
        t.h.ctx.repaint_scheduler()->clear();
        // The arrow key does nothing to the dialog; it makes this a frame with acting input, which
        // is not run a second time.
        if (key) t.h.key(gui::Key::ArrowDown);
        DialogResponse first;
        const gui::FrameOutput out = t.frame([&](gui::Ui& ui) {
            const auto body = block(40.0F);
            first = show_dialog(ui.ctx(), o, body);
        });
        EXPECT_EQ(out.passes, key ? 1U : 2U) << key;
        EXPECT_EQ(t.shapes().empty(), key) << key;
        EXPECT_EQ(repaint_pending(t.h.ctx), key) << key;
        // With a key the single pass was laid out from the corner and hidden, so its centre is not
        // checked.
        if (!key) {
            EXPECT_NEAR(first.rect.center().x, 400.0F, 0.01F);
        }
        // The second frame knows the size either way, so both cases must now be visible and
        // centred on half of 800.
        const DialogResponse r = draw(t, o, 40.0F, std::nullopt);
        EXPECT_FALSE(t.shapes().empty());
        EXPECT_NEAR(r.rect.center().x, 400.0F, 0.01F) << key;
    }
}

TEST(Dialog, FooterHeightIsRememberedAndCorrectsTheBodyInTheFrameOrTheNext) {
    ThemedHarness t;
    // A height of 400 less 8 at the top and bottom gives the cap of 384 used in the sums below.
    t.h.screen = {800, 400};
    DialogOptions o = startup_options();
    // Without the measuring pass, the footer's height has to be learned from an ordinary pass.
    o.measure_before_show = false;
    const gui::Id footer_id = kSalt.with("footer-height");
    // A body taller than the window takes all the height left: a settled
    // dialog is the cap of 384 less 2. A footer of 55 makes a band of 79,
    // so 80 with its separator.
    (void)draw(t, o, 2000.0F, 55.0F);  // the hidden first frame
    EXPECT_EQ(load_temp_f32(t.h.ctx, footer_id), 80.0F);
    // A frame drawn on its own corrects the body, and centres the corrected
    // dialog, in the passes it runs again.
    ThemedHarness alone;
    // A new context has no stored footer height, so this dialog starts from the default budget
    // again.
    alone.h.screen = {800, 400};
    alone.h.ctx.repaint_scheduler()->clear();
    const DialogResponse a = draw(alone, o, 2000.0F, 55.0F);
    EXPECT_FLOAT_EQ(a.rect.height(), 382.0F);
    EXPECT_FLOAT_EQ(a.rect.center().y, 200.0F);
    // Both corrections were made by running passes again, so nothing is left for a later frame.
    EXPECT_FALSE(repaint_pending(alone.h.ctx));

    // In a frame whose input acts (a key) the first pass is kept.
    ThemedHarness fresh;
    fresh.h.screen = {800, 400};
    fresh.h.ctx.repaint_scheduler()->clear();
    fresh.h.key(gui::Key::ArrowDown);
    const DialogResponse first = draw(fresh, o, 2000.0F, 55.0F);
    // The kept pass used a wrong footer budget, so the dialog has to ask for another frame to put
    // it right.
    EXPECT_TRUE(repaint_pending(fresh.h.ctx));
    // Budgeted with 64 on the first frame: 16 too tall.
    EXPECT_FLOAT_EQ(first.rect.height(), 382.0F + 16.0F);
    // Now the stored 80 is budgeted instead of 64, which takes the 16 extra points off the body.
    // The centre is not checked until the dialog has been drawn once more.
    const DialogResponse second = draw(fresh, o, 2000.0F, 55.0F);
    EXPECT_FLOAT_EQ(second.rect.height(), 382.0F);
    (void)draw(fresh, o, 2000.0F, 55.0F);
    // Requests from the correcting frames are dropped here, so one found after the next draw would
    // mean that the dialog never comes to rest.
    fresh.h.ctx.repaint_scheduler()->clear();
    const DialogResponse settled = draw(fresh, o, 2000.0F, 55.0F);
    EXPECT_EQ(settled.rect.size(), second.rect.size());
    EXPECT_FLOAT_EQ(settled.rect.center().y, 200.0F);
    EXPECT_FALSE(repaint_pending(fresh.h.ctx)) << "a settled dialog asks for nothing";

    // Measured before it shows, the first visible frame is already right,
    // and centred by that size: it asks for no other.
    ThemedHarness measured;
    measured.h.screen = {800, 400};
    measured.h.ctx.repaint_scheduler()->clear();
    // The plain startup options are used here, not the ones above that switch measuring off.
    const DialogResponse m = draw(measured, startup_options(), 2000.0F, 55.0F);
    EXPECT_FLOAT_EQ(m.rect.height(), 382.0F);
    EXPECT_FLOAT_EQ(m.rect.center().y, 200.0F);
    EXPECT_FALSE(repaint_pending(measured.h.ctx));

    // A band of 52 (a row of the comfortable interaction height, 28) is
    // remembered as 64, not 53; the body keeps the 64 budget.
    ThemedHarness small;
    small.h.screen = {800, 400};
    const DialogResponse s = draw(small, o, 2000.0F, 16.0F);
    // A dialog with nothing stored budgets 64 anyway, so a footer that needs no more than that
    // leaves no entry.
    EXPECT_EQ(load_temp_f32(small.h.ctx, footer_id), std::nullopt);
    // The body was budgeted against 64 but the footer and its separator take 53, so the dialog
    // ends 11 points short, at 371.
    EXPECT_FLOAT_EQ(s.rect.height(), 382.0F - 64.0F + 53.0F);
}

TEST(Dialog, ShortBodyGivesAShortDialogAndTheMarginsFollowTheFooter) {
    ThemedHarness t;
    const DialogOptions o = startup_options();
    // With a footer: header + 1 + (14 + 100 + 14) + 1 + a band of 64.
    const DialogResponse with_footer = draw(t, o, 100.0F, 40.0F);
    // A second harness, because the first one's context already holds what the dialog with a
    // footer left under the same salt.
    ThemedHarness bare;
    const DialogResponse without = draw(bare, o, 100.0F, std::nullopt);
    // Without: header + 1 + (14 + 100 + 18), no separator, no band.
    EXPECT_FLOAT_EQ(with_footer.rect.height() - without.rect.height(), 65.0F - 4.0F);
    // The dialog fits its body and is not stretched towards the 584 points the window would allow.
    EXPECT_LT(without.rect.height(), 250.0F);
}

// One way of pressing Escape: what the dialog is told, whether a popup is open, the modifiers held
// and whether the dialog should be dismissed.
struct EscapeCase {
    const char* name;
    bool close_on_escape;
    bool popup;
    gui::Modifiers modifiers;
    bool dismissed;
};

TEST(Dialog, EscapeDismissesOnlyWhenNoPopupWasOpen) {
    const std::vector<EscapeCase> cases = {
        {"plain", true, false, {}, true},
        {"popup open", true, true, {}, false},
        {"not asked for", false, false, {}, false},
        {"with shift", true, false, gui::Modifiers{false, false, true, false}, false},
    };
    for (const EscapeCase& c : cases) {
        ThemedHarness t;
        DialogOptions o = startup_options();
        o.close_on_escape = c.close_on_escape;
        const gui::Id popup = gui::Id::from_text("drop-down");
        bool dismissed = false;
        const auto build = [&](gui::Ui& ui) {
            const auto body = block(60.0F);
            dismissed = show_dialog(ui.ctx(), o, body).dismissed;
            // A drop-down drawn after the dialog still counts as open.
            const gui::Response anchor = ui.allocate_exact_size({40, 20}, gui::Sense::hover());
            (void)ui.popup_below(popup, anchor, 120.0F, [](gui::Ui& p) { (void)p.label("x"); });
        };
        // The popup is opened after the dialog has settled and then drawn for a frame, so it is
        // open by the time Escape arrives.
        t.settle(build);
        if (c.popup) t.h.ctx.open_popup(popup);
        t.frame(build);
        // Checks the setup before the key is sent; otherwise a popup that failed to open would
        // make the case test something else.
        ASSERT_EQ(t.h.ctx.is_popup_open(popup), c.popup) << c.name;
        t.h.key(gui::Key::Escape, c.modifiers);
        t.frame(build);
        EXPECT_EQ(dismissed, c.dismissed) << c.name;
        // One Escape closes one thing: the popup goes and the dialog stays.
        if (c.popup) {
            EXPECT_FALSE(t.h.ctx.is_popup_open(popup)) << c.name << ": the popup took it";
        }
    }
}

// Two Escapes between two frames reach the dialog a frame each (the first
// may move the focus), and the dialog takes the one of its frame.
TEST(Dialog, EscapeTakesOnePress) {
    ThemedHarness t;
    const DialogOptions o = startup_options();
    std::vector<std::pair<bool, bool>> frames;  // dismissed, an Escape left over
    const auto build = [&](gui::Ui& ui) {
        const auto body = block(60.0F);
        const bool dismissed = show_dialog(ui.ctx(), o, body).dismissed;
        // Read after the dialog in the same pass, so true would mean that the dialog left the
        // press for others to act on.
        frames.emplace_back(dismissed, ui.ctx().input().key_pressed(gui::Key::Escape));
    };
    t.settle(build);
    // Forgets the frames drawn while settling, so the first entry belongs to the first Escape.
    frames.clear();
    t.h.key(gui::Key::Escape);
    t.h.key(gui::Key::Escape);
    t.frame(build);
    // The second Escape is held back for a later frame, so frames are drawn for as long as a
    // repaint is due. The limit of 10 ends the loop if requests never stop.
    for (int i = 0;
         i < 10 && t.h.ctx.repaint_scheduler()->take_if_due(gui::RepaintScheduler::Clock::now());
         ++i) {
        t.frame(build);
    }
    // Dismissed by each, nothing left over.
    const std::vector<std::pair<bool, bool>> escapes = {{true, false}, {true, false}};
    ASSERT_GE(frames.size(), 2U);
    // Frames after the second had no Escape to handle and are left out of the comparison.
    frames.resize(2);
    EXPECT_EQ(frames, escapes);
}

enum class Where { Scrim, Dialog, Tooltip };

// A press and a release, each at a chosen place, arriving in one frame or in two. The dialog
// should go only when both land on the scrim.
struct ScrimCase {
    const char* name;
    Where press;
    Where release;
    bool same_frame;
    bool dismissed;
};

TEST(Dialog, ScrimClicks) {
    const std::vector<ScrimCase> cases = {
        {"scrim to scrim", Where::Scrim, Where::Scrim, false, true},
        {"scrim to dialog", Where::Scrim, Where::Dialog, false, false},
        {"dialog to scrim", Where::Dialog, Where::Scrim, false, false},
        {"dialog to dialog", Where::Dialog, Where::Dialog, false, false},
        {"click on the scrim", Where::Scrim, Where::Scrim, true, true},
        {"click inside", Where::Dialog, Where::Dialog, true, false},
        {"press on a layer above", Where::Tooltip, Where::Tooltip, false, false},
        {"click on a layer above", Where::Tooltip, Where::Tooltip, true, false},
        {"layer above to scrim", Where::Tooltip, Where::Scrim, false, false},
    };
    const gui::Vec2 tooltip_at{60, 60};
    for (const ScrimCase& c : cases) {
        ThemedHarness t;
        const DialogOptions o = startup_options();
        DialogResponse r;
        bool dismissed_any = false;
        int below_clicks = 0;
        const auto build = [&](gui::Ui& ui) {
            // A clickable widget as large as the window, lying under the dialog's layer. It would
            // count a click if the scrim let one through.
            const gui::Response below =
                ui.interact(gui::Rect{{0, 0}, {800, 600}}, gui::Id::from_text("below"),
                            gui::Sense::clickable());
            if (below.clicked) ++below_clicks;
            const auto body = block(60.0F);
            r = show_dialog(ui.ctx(), o, body);
            // Gathered over passes and frames, because a dismissal is reported once and the next
            // response would overwrite it.
            dismissed_any = dismissed_any || r.dismissed;
            // An area in the tooltip order lies above the scrim, so a press on it is not a press
            // on the scrim even though the scrim spans the same point.
            gui::AreaOptions tip{gui::Id::from_text("tip"), gui::Order::Tooltip, tooltip_at,
                                 gui::Vec2{80, 30}};
            (void)ui.ctx().show_area(tip, [](gui::Ui& a) {
                (void)a.allocate_exact_size({80, 30}, gui::Sense{true, false, false});
            });
        };
        t.settle(build, 3);
        ASSERT_FALSE(dismissed_any);
        // Reads the dialog's rect when called, so the point inside the dialog follows the latest
        // frame.
        const auto point = [&](Where w) -> gui::Vec2 {
            switch (w) {
                case Where::Scrim:
                    // The dialog is 620 wide in an 800-wide window and covers x from 90 to 710, so
                    // this point misses it by height: 560 lies well below a short dialog centred
                    // on 300.
                    return {700, 560};
                case Where::Tooltip:
                    // Gives (70, 70), inside the 80 × 30 tooltip and left of the dialog's edge at
                    // 90.
                    return tooltip_at + gui::Vec2{10, 10};
                case Where::Dialog:
                    break;
            }
            // Inside the frame, between widgets (the left body margin).
            return {r.rect.min.x + 6.0F, r.rect.max.y - 8.0F};
        };
        t.h.move(point(c.press));
        t.h.press(point(c.press));
        // A frame between press and release makes the dialog remember where the press began;
        // without it both arrive together as one click.
        if (!c.same_frame) t.frame(build);
        t.h.move(point(c.release));
        t.h.release(point(c.release));
        t.frame(build);
        EXPECT_EQ(dismissed_any, c.dismissed) << c.name;
        EXPECT_EQ(below_clicks, 0) << c.name << ": the scrim keeps clicks from what lies below";
    }
}

TEST(Dialog, ATooltipAboveKeepsAPressFromArming) {
    // Without the backdrop's click, only the armed press can dismiss; a
    // press on a tooltip above the scrim never arms.
    for (const bool on_tooltip : {false, true}) {
        ThemedHarness t;
        const DialogOptions o = startup_options();
        // The layer the dialog draws itself in, needed because the test calls the scrim check
        // directly.
        const gui::LayerId layer{gui::Order::Foreground, kSalt.with("dialog")};
        const gui::Vec2 at = on_tooltip ? gui::Vec2{70, 70} : gui::Vec2{700, 560};
        bool dismissed = false;
        const auto build = [&](gui::Ui& ui) {
            DialogOptions quiet = o;
            // Switches off the dialog's own scrim check, so the direct call below is the one that
            // arms and dismisses.
            quiet.dismiss_on_scrim_click = false;
            const auto body = block(60.0F);
            const DialogResponse r = show_dialog(ui.ctx(), quiet, body);
            // The default response reports no click, which leaves the remembered press as the one
            // route to dismissal. Once dismissed is true the check is no longer called.
            dismissed = dismissed ||
                        dismiss_on_scrim_click(ui.ctx(), kSalt, gui::Response{}, r.rect, layer);
            gui::AreaOptions tip{
                gui::Id::from_text("tip"), gui::Order::Tooltip, {60, 60}, gui::Vec2{80, 30}};
            (void)ui.ctx().show_area(tip, [](gui::Ui& a) { (void)a.allocate_space({80, 30}); });
        };
        t.settle(build, 3);
        t.h.move(at);
        t.h.press(at);
        t.frame(build);
        // Released in a later frame than the press, so the result depends on whether that press
        // was armed.
        t.h.release(at);
        t.frame(build);
        EXPECT_EQ(dismissed, !on_tooltip);
    }
}

TEST(Dialog, ScrimClickOnTheFirstFrameIsIgnored) {
    ThemedHarness t;
    const DialogOptions o = startup_options();
    t.frame([](gui::Ui&) {});
    // Queued before the dialog has been shown, so the click was not meant for it and must not
    // close it as it appears.
    t.h.click({700, 560});
    EXPECT_FALSE(draw(t, o, 60.0F, std::nullopt).dismissed);
    // The same click one frame later finds the dialog on screen and dismisses it.
    t.h.click({700, 560});
    EXPECT_TRUE(draw(t, o, 60.0F, std::nullopt).dismissed);
}

TEST(Dialog, CloseButtonDismissesAndCarriesItsLabel) {
    ThemedHarness t;
    const DialogOptions o = startup_options();
    DialogResponse r;
    const auto build = [&](gui::Ui& ui) {
        const auto body = block(60.0F);
        r = show_dialog(ui.ctx(), o, body);
    };
    t.settle(build);
    const gui::AccessibilityLog& log = t.h.ctx.accessibility();
    const auto nodes = log.nodes();
    // Found by role and label together, which also proves that the close label reaches assistive
    // technology.
    const auto close = std::find_if(nodes.begin(), nodes.end(), [&](const gui::AccessNode& n) {
        return n.role == gui::Role::Button && log.text(n.label) == "Enter Studio";
    });
    ASSERT_NE(close, nodes.end());
    // At the top right, inside the header's right margin of 14.
    EXPECT_FLOAT_EQ(close->rect.max.x, r.rect.max.x - 14.0F);
    EXPECT_FLOAT_EQ(close->rect.min.y, r.rect.min.y + 14.0F);
    // Uses the button's rect from the frame just drawn, before the next one replaces the log.
    t.h.click(close->rect.center());
    t.frame(build);
    EXPECT_TRUE(r.dismissed);
}

// The dialog is drawn inside a scope with the light theme but must take its colours from the
// context, which holds the dark one.
TEST(Dialog, PaintsWithTheContextThemeUnderAScopedOne) {
    ThemedHarness t;  // the context's theme is the dark one
    const DialogOptions o = startup_options();
    const ThemeTokens dark = ThemeTokens::dark_preset();
    const ThemeTokens light = ThemeTokens::light_preset();
    const auto build = [&](gui::Ui& ui) {
        (void)show_with_scoped_theme(ui, light, [&](gui::Ui& scoped) {
            const auto body = block(60.0F);
            (void)show_dialog(scoped.ctx(), o, body);
        });
    };
    t.settle(build);
    // Shapes are checked by position: the scrim is painted first and the frame second.
    const auto rects = t.all<gui::RectShape>();
    ASSERT_GE(rects.size(), 2U);
    // The scrim, then the frame.
    EXPECT_EQ(rects[0].fill, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 156));
    EXPECT_EQ(rects[0].corner_radius, gui::CornerRadius::same(10));
    // Would be the light preset's raised surface if the scoped theme leaked into the dialog.
    EXPECT_EQ(rects[1].fill, dark.surface_raised);
    EXPECT_EQ(rects[1].stroke, (gui::Stroke{1.0F, dark.border}));
    EXPECT_EQ(rects[1].corner_radius, gui::CornerRadius::same(12));
    const auto shadows = t.all<gui::ShadowShape>();
    ASSERT_FALSE(shadows.empty());
    EXPECT_EQ(shadows[0].shadow, modal_shadow(true));
}

TEST(Dialog, LightScrimAndASquareScrimWhenMaximized) {
    ThemedHarness t;
    // Set before the first frame, so the context carries the light theme from the start.
    t.tokens = ThemeTokens::light_preset();
    t.h.viewport.maximized = true;
    (void)draw(t, startup_options(), 60.0F, std::nullopt);
    (void)draw(t, startup_options(), 60.0F, std::nullopt);
    const auto rects = t.all<gui::RectShape>();
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].fill, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 88));
    EXPECT_EQ(rects[0].corner_radius, gui::CornerRadius::same(0));
    // The scrim covers the whole window, not just the safe area in which the dialog is placed.
    EXPECT_EQ(rects[0].rect, (gui::Rect{{0, 0}, {800, 600}}));
    EXPECT_EQ(modal_shadow(false),
              (gui::Shadow{{0, 14}, 36, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 0x24)}));
}

TEST(Dialog, LiesAboveLayersDrawnAfterItButBelowItsOwnPopups) {
    ThemedHarness t;
    const DialogOptions o = startup_options();
    const gui::Id late = gui::Id::from_text("late-panel");
    const gui::Id inner = gui::Id::from_text("inner-popup");
    const auto build = [&](gui::Ui& ui) {
        const auto body = [&](gui::Ui& b) {
            // The same order as the dialog's own layer, so lying above it comes from being opened
            // inside the body.
            gui::AreaOptions a{inner, gui::Order::Foreground, {300, 300}, gui::Vec2{20, 20}};
            (void)b.ctx().show_area(a, [](gui::Ui& p) {
                p.painter().rect_filled(p.max_rect(), {}, testing::hex(0x00FF00));
            });
        };
        (void)show_dialog(ui.ctx(), o, body);
        // Also in the foreground order and shown after the dialog, so plain drawing order would
        // put it on top.
        gui::AreaOptions a{late, gui::Order::Foreground, {0, 0}, gui::Vec2{50, 50}};
        (void)ui.ctx().show_area(a, [](gui::Ui& p) {
            p.painter().rect_filled(p.max_rect(), {}, testing::hex(0xFF0000));
        });
    };
    t.settle(build);
    const gui::ShapeLog& log = t.h.ctx.shape_log();
    // Layer ids from the bottom to the top, so a smaller position means painted earlier and lying
    // lower.
    std::vector<gui::Id> order;
    for (const auto index : log.paint_order()) order.push_back(log.layers()[index].layer.id);
    const auto at = [&](gui::Id id) { return std::find(order.begin(), order.end(), id); };
    EXPECT_LT(at(late), at(kSalt.with("dialog")));
    EXPECT_LT(at(kSalt.with("dialog")), at(inner));
    // The inner popup lies higher but is not modal, so the dialog is still the topmost modal.
    EXPECT_EQ(gui::topmost_modal(t.h.ctx), kSalt.with("dialog"));
}

TEST(Dialog, HeaderBadgeTakesTheToneTint) {
    ThemedHarness t;
    DialogOptions o = startup_options();
    o.tone = Tone::Success;
    o.icon = 1;
    o.show_close_button = false;
    (void)draw(t, o, 60.0F, std::nullopt);
    const DialogResponse r = draw(t, o, 60.0F, std::nullopt);
    const ThemeTokens& k = t.tokens;
    const auto rects = t.all<gui::RectShape>();
    // The badge is recognised by its size of 32 × 32 alone.
    const auto badge = std::find_if(rects.begin(), rects.end(), [](const gui::RectShape& s) {
        return s.rect.width() == 32.0F && s.rect.height() == 32.0F;
    });
    ASSERT_NE(badge, rects.end());
    // The tone is mixed into the surface colour at 16 %, so the badge is a faint tint and not the
    // full success colour.
    EXPECT_EQ(badge->fill, mix_color(k.surface, k.success, 0.16F));
    EXPECT_EQ(badge->corner_radius, gui::CornerRadius::same(8));
    EXPECT_FLOAT_EQ(badge->rect.min.x, r.rect.min.x + 18.0F);
}

}  // namespace
}  // namespace ondrel::ecomp
