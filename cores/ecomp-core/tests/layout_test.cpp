// The kit's measured layouts: what one pass measures, the next one uses. A
// frame the window draws on its own runs the pass again and is whole; a frame
// whose input acts asks for the next one. Then they stop.
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/layout.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::testing::Harness;

constexpr int kLimit = 8;

// Five items of `width` x 20 in a row 320 wide, 8 apart.
struct WrapScene {
    float width = 100.0F;
    std::vector<gui::Rect> items;

    void draw(gui::Ui& root) {
        items.clear();
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size({10.0F, 10.0F}, {320.0F, 400.0F});
        b.layout = gui::Layout::top_down(gui::Align::Min);
        (void)root.child(std::move(b), [&](gui::Ui& ui) {
            WrapRow row(ui, ui.make_id("row"), {{8.0F, 4.0F}, {}});
            for (int i = 0; i < 5; ++i) {
                row.item([&](gui::Ui& cell) {
                    items.push_back(
                        cell.allocate_exact_size({width, 20.0F}, gui::Sense::hover()).rect);
                });
            }
        });
    }
    // The item count of each line, by their tops.
    [[nodiscard]] std::vector<int> lines() const {
        std::vector<int> counts;
        float top = -1.0F;
        for (const gui::Rect& r : items) {
            if (r.min.y != top) counts.push_back(0);
            top = r.min.y;
            ++counts.back();
        }
        return counts;
    }
};

TEST(WrapRow, BreaksItsLinesByWhatItMeasuredInTheFrameThatMeasuresIt) {
    Harness h;
    WrapScene scene;
    const auto build = [&](gui::Ui& ui) { scene.draw(ui); };
    // Nothing measured yet: the pass that measures is run again, and the
    // frame shows the lines by what it measured.
    EXPECT_EQ(h.frame(build).passes, 2U);
    EXPECT_EQ(scene.lines(), (std::vector<int>{3, 2}));
    EXPECT_EQ(scene.items[3].min, (gui::Vec2{10.0F, 34.0F}));
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);

    // Wider items, as after a change of language: the same frame rebreaks.
    scene.width = 150.0F;
    EXPECT_EQ(h.frame(build).passes, 2U);
    EXPECT_EQ(scene.lines(), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);

    // In a frame whose input acts (a key here) a second pass would act on it
    // again: the frame keeps the old breaks and asks for the next one.
    scene.width = 100.0F;
    h.key(gui::Key::ArrowDown);
    EXPECT_EQ(h.frame(build).passes, 1U);
    EXPECT_EQ(scene.lines(), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(h.frames_on_own(build, kLimit), 1);
    EXPECT_EQ(scene.lines(), (std::vector<int>{3, 2}));

    // Nothing changed: one pass, no frame asked for.
    EXPECT_EQ(h.frame(build).passes, 1U);
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);
}

TEST(WrapRow, ItemsThatDrawNothingTakeNoRoom) {
    Harness h;
    std::vector<gui::Rect> drawn;
    const auto build = [&](gui::Ui& root) {
        drawn.clear();
        WrapRow row(root, root.make_id("row"), {{8.0F, 4.0F}, 24.0F});
        for (int i = 0; i < 4; ++i) {
            row.item([&](gui::Ui& cell) {
                if (i % 2 == 0) return;
                drawn.push_back(cell.allocate_exact_size({40.0F, 10.0F}, gui::Sense::hover()).rect);
            });
        }
    };
    h.frame(build);
    (void)h.frames_on_own(build, kLimit);
    ASSERT_EQ(drawn.size(), 2U);
    EXPECT_FLOAT_EQ(drawn[1].min.x - drawn[0].max.x, 8.0F);
    // Centred on a line of the given height.
    EXPECT_FLOAT_EQ(drawn[0].center().y, 12.0F);
}

// A list of `rows` rows 20 high in a scroll area at most 200 high, shrunk to
// its content, with no guess for its first frame: the Wire tab's SDP list.
struct ScrollScene {
    int rows = 3;
    gui::ScrollAreaOutput out;

    void draw(gui::Ui& ui) {
        gui::ScrollAreaOptions options;
        options.id = gui::Id::from_text("list");
        options.max_height = 200.0F;
        options.min_height = 0.0F;
        out = show_measured_scroll(ui, options, [&](gui::Ui& list, gui::Rect) {
            list.set_item_spacing({0.0F, 0.0F});
            for (int i = 0; i < rows; ++i) {
                (void)list.allocate_exact_size({100.0F, 20.0F}, gui::Sense::hover());
            }
        });
    }
};

TEST(MeasuredScroll, ShowsItsContentInTheFrameThatMeasuresIt) {
    Harness h;
    ScrollScene scene;
    const auto build = [&](gui::Ui& ui) { scene.draw(ui); };
    EXPECT_EQ(h.frame(build).passes, 2U);
    EXPECT_FLOAT_EQ(scene.out.viewport.height(), 60.0F);
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);

    // A longer list (another session): shown whole up to the maximum, with the
    // scroll range of what it holds.
    scene.rows = 15;
    EXPECT_EQ(h.frame(build).passes, 2U);
    EXPECT_FLOAT_EQ(scene.out.viewport.height(), 200.0F);
    EXPECT_FLOAT_EQ(scene.out.max_offset, 100.0F);
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);

    // Shorter in a frame with a click: the next frame shows it.
    scene.rows = 2;
    h.click({500.0F, 500.0F});
    EXPECT_EQ(h.frame(build).passes, 1U);
    EXPECT_EQ(h.frames_on_own(build, kLimit), 1);
    EXPECT_FLOAT_EQ(scene.out.viewport.height(), 40.0F);

    EXPECT_EQ(h.frame(build).passes, 1U);
    EXPECT_EQ(h.frames_on_own(build, kLimit), 0);
}

TEST(Box, TakesItsOwnMarginOnEachSide) {
    struct Case {
        BoxSize size;
        gui::Rect outer;
    };
    const gui::Margin margin{1.0F, 2.0F, 3.0F, 4.0F};
    // The body is 50 x 10 at (0, 0) in an 800 x 600 screen.
    const Case cases[] = {
        {{}, {{0.0F, 0.0F}, {800.0F, 17.0F}}},
        {{120.0F, std::nullopt}, {{0.0F, 0.0F}, {120.0F, 17.0F}}},
        {{120.0F, 40.0F}, {{0.0F, 0.0F}, {120.0F, 40.0F}}},
        {box_size_around({60.0F, 30.0F}, margin), {{0.0F, 0.0F}, {63.0F, 37.0F}}},
    };
    for (const Case& c : cases) {
        Harness h;
        gui::Rect outer;
        gui::Rect body;
        h.frame([&](gui::Ui& ui) {
            ui.set_item_spacing({0.0F, 0.0F});
            outer =
                show_box(ui, {gui::Color32{}, std::nullopt, 0, margin}, c.size, [&](gui::Ui& b) {
                    body = b.allocate_exact_size({50.0F, 10.0F}, gui::Sense::hover()).rect;
                });
        });
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(body.min, (gui::Vec2{1.0F, 3.0F}));
    }
}

}  // namespace
}  // namespace ondrel::ecomp
