/*
 * Checks modal layers: how they are measured and centred, how they shut the pointer off from what
 * lies beneath, and how they stack. ModalProbe shows a modal with a body of known size and records
 * the ModalLayer handed to each run of that body, so the tests can look at single passes as well
 * as whole frames. A modal without a known size gets a measuring pass first, and the pointer tests
 * therefore settle the harness before they click. Layer order is read through layer_under_pointer
 * after a move and a further frame.
 */
#include "ondrel/gui/modal.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;

// A 200 x 100 body centred on this screen starts at ((800 - 200) / 2, (600 - 100) / 2) = (300,
// 250), the corner the tests expect.
const Rect kScreen{{0, 0}, {800, 600}};

// A modal whose body is a 200 x 100 block; records what the body was told.
struct ModalProbe {
    Id id = Id::from_text("modal");
    // One entry for each run of the body: a frame of two passes adds two, so an index here counts
    // passes, not frames.
    std::vector<ModalLayer> seen;
    std::vector<bool> measuring_flag;
    bool discard_measuring = false;
    Rect used;

    void operator()(Ui& ui) {
        used = show_modal(ui.ctx(), {id, kScreen}, [&](Ui& m, const ModalLayer& info) {
            seen.push_back(info);
            measuring_flag.push_back(is_measuring_pass(m));
            // Asked for only while measuring; the repeated pass knows the size and must not ask
            // for yet another.
            if (discard_measuring && info.measuring) m.ctx().request_discard("measure");
            const Response r = m.allocate_exact_size({200, 100}, Sense::hover());
            m.painter().rect_filled(r.rect, {}, Color32::from_rgb(1, 2, 3));
        });
    }
};

TEST(ModalLayer, MeasuresFirstThenCentresBySizeOfTheLastPass) {
    Harness h;
    ModalProbe probe;
    probe.discard_measuring = true;
    const FrameOutput first = h.frame([&](Ui& ui) { probe(ui); });
    EXPECT_EQ(first.passes, 2U);
    ASSERT_EQ(probe.seen.size(), 2U);
    EXPECT_TRUE(probe.seen[0].measuring);
    EXPECT_TRUE(probe.measuring_flag[0]);
    EXPECT_FALSE(probe.seen[1].measuring) << "the pass run again knows the size";
    EXPECT_FALSE(probe.measuring_flag[1]);
    // previous_size speaks of earlier frames only: the size measured by this frame's discarded
    // pass centres the modal but does not count as previous.
    EXPECT_EQ(probe.seen[1].previous_size, std::nullopt) << "no earlier frame yet";
    EXPECT_EQ(probe.used, (Rect{{300, 250}, {500, 350}}));

    h.frame([&](Ui& ui) { probe(ui); });
    EXPECT_EQ(probe.seen.back().previous_size, (Vec2{200, 100}));
    EXPECT_EQ(probe.used, (Rect{{300, 250}, {500, 350}}));

    // Gone for a frame, it is measured again when it comes back.
    h.frame([](Ui&) {});
    // Emptied so that front() is the first pass after the modal's absence, not the very first one
    // of the test.
    probe.seen.clear();
    h.frame([&](Ui& ui) { probe(ui); });
    EXPECT_TRUE(probe.seen.front().measuring);
}

TEST(ModalLayer, AMeasuringPassThatIsKeptPaintsNothingOfTheLayer) {
    Harness h;
    ModalProbe probe;
    h.frame([&](Ui& ui) {
        ui.painter().rect_filled(Rect{{0, 0}, {10, 10}}, {}, Color32::from_rgb(9, 9, 9));
        probe(ui);
    });
    // The one shape is the 10 x 10 rect painted outside the modal. The body painted its fill too,
    // but the pass had no size to place it by, and that fill must not reach the log.
    EXPECT_EQ(h.ctx.shape_log().describe().size(), 1U);
    // Now the probe is built alone and its size is known, so the one shape is the body's own fill.
    h.frame([&](Ui& ui) { probe(ui); });
    EXPECT_EQ(h.ctx.shape_log().describe().size(), 1U);
    EXPECT_NE(h.ctx.shape_log().describe()[0].find("#010203ff"), std::string::npos);
}

TEST(ModalLayer, BackdropKeepsPointerFromTheLayersBeneath) {
    Harness h;
    ModalProbe probe;
    Response below;
    Response hover_below;
    Response backdrop;
    const auto build = [&](Ui& ui) {
        below = ui.interact(Rect{{0, 0}, {100, 100}}, Id::from_text("below"), Sense::clickable());
        hover_below = ui.interact(Rect{{0, 0}, {100, 100}}, Id::from_text("hover"), Sense::hover());
        probe(ui);
        // Taken anew on each build, after show_modal has run the body, so it holds the answer of
        // the latest pass.
        backdrop = probe.seen.back().backdrop;
    };
    h.settle(build, 3);
    // (50, 50) lies in both widgets beneath and outside the body at (300, 250)-(500, 350), so only
    // the backdrop may answer.
    h.click({50, 50});
    h.frame(build);
    EXPECT_FALSE(below.clicked);
    EXPECT_FALSE(below.hovered);
    EXPECT_FALSE(hover_below.hovered);
    EXPECT_TRUE(backdrop.clicked);
    EXPECT_EQ(layer_under_pointer(h.ctx), (LayerId{Order::Foreground, probe.id}));
    // A press on the body between its widgets is not the backdrop's.
    h.click({310, 260});
    h.frame(build);
    EXPECT_FALSE(backdrop.clicked);
}

TEST(ModalLayer, RaisedAboveLaterLayersWithItsOwnPopupsAboveIt) {
    Harness h;
    const Id first = Id::from_text("first");
    const Id second = Id::from_text("second");
    const Id later = Id::from_text("later");
    const Id inner = Id::from_text("inner");
    std::vector<bool> topmost(2);
    const auto build = [&](Ui& ui) {
        auto& ctx = ui.ctx();
        (void)show_modal(ctx, {first, kScreen}, [&](Ui& m, const ModalLayer& info) {
            // Overwritten by each pass; after settling it holds the answer of the last one.
            topmost[0] = info.topmost;
            (void)m.allocate_space({100, 50});
        });
        (void)show_modal(ctx, {second, kScreen}, [&](Ui& m, const ModalLayer& info) {
            topmost[1] = info.topmost;
            // Shown from within the second modal's body, which makes it that modal's own popup; it
            // covers (10, 10)-(30, 30).
            AreaOptions a{inner, Order::Foreground, {10, 10}, Vec2{20, 20}};
            (void)ctx.show_area(a, [](Ui& p) { (void)p.allocate_space({20, 20}); });
            (void)m.allocate_space({100, 50});
        });
        // Shown after both modals in the same Order, and covering (0, 0)-(50, 50): by order of
        // showing alone it would lie on top of them.
        AreaOptions a{later, Order::Foreground, {0, 0}, Vec2{50, 50}};
        (void)ctx.show_area(a, [](Ui& p) {
            p.painter().rect_filled(p.max_rect(), {}, Color32::from_rgb(1, 1, 1));
        });
    };
    h.settle(build, 3);
    EXPECT_EQ(topmost_modal(h.ctx), second);
    EXPECT_EQ(topmost, (std::vector<bool>{false, true}));
    h.move({15, 15});
    h.frame(build);
    EXPECT_EQ(layer_under_pointer(h.ctx), (LayerId{Order::Foreground, inner}));
    // Outside the inner popup, which ends at 30, but still inside the later area, which ends at
    // 50. The second modal is found here, so it was raised above that area.
    h.move({40, 40});
    h.frame(build);
    EXPECT_EQ(layer_under_pointer(h.ctx), (LayerId{Order::Foreground, second}));
    h.pending.emplace_back(PointerGoneEvent{});
    h.frame(build);
    EXPECT_EQ(layer_under_pointer(h.ctx), std::nullopt);
}

TEST(ModalLayer, AnyPopupOpen) {
    Harness h;
    const Id popup = Id::from_text("popup");
    const auto build = [&](Ui& ui) {
        const Response anchor = ui.allocate_exact_size({40, 20}, Sense::hover());
        (void)ui.popup_below(popup, anchor, 100.0F, [](Ui& p) { (void)p.label("x"); });
    };
    h.frame(build);
    EXPECT_FALSE(h.ctx.any_popup_open());
    // The frame before already called popup_below, which does not open the popup by itself; only
    // this request does, and the next frame shows it.
    h.ctx.open_popup(popup);
    h.frame(build);
    EXPECT_TRUE(h.ctx.any_popup_open());
}

}  // namespace
}  // namespace ondrel::gui
