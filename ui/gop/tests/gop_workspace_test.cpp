#include <algorithm>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "gop_fixture.hpp"
#include "ondrel/diagnosis/example_trace.hpp"

namespace ondrel::gop::testing {
namespace {

namespace act = application::actions;

constexpr std::string_view kNoUnits = "No video access units captured in this session.";

// The centre of bar k of a chart showing `count` frames (the plot starts 44
// points in, ends 12 before the right edge, 14 below the top, 32 above the
// bottom).
gui::Vec2 bar_centre(const gui::Rect& block, std::size_t k, std::size_t count) {
    const float left = block.min.x + 44.0F;
    const float slot = (block.max.x - 12.0F - left) / static_cast<float>(count);
    return {left + (static_cast<float>(k) + 0.5F) * slot, block.max.y - 40.0F};
}

TEST(GopWorkspace, OnlyTheEmptySessionGetsTheEmptyState) {
    GopFixture f;
    f.frames(2);
    EXPECT_NE(f.find("No Stream Probe Loaded Yet"), nullptr);
    EXPECT_EQ(f.chart(), nullptr);

    // Loaded, but nothing of video: the chart's and the inspector's text, no
    // zoom row, and an extract button that does nothing.
    f.session = session_with(0);
    f.frames(3);
    EXPECT_EQ(f.find("No Stream Probe Loaded Yet"), nullptr);
    EXPECT_EQ(f.count_drawn(kNoUnits), 2u);
    EXPECT_EQ(f.find("Zoom window:"), nullptr);
    const gui::AccessNode* extract = f.find("Extract Raw Annex-B (.h264)");
    ASSERT_NE(extract, nullptr);
    EXPECT_FALSE(extract->enabled);
    f.click("Extract Raw Annex-B (.h264)");
    f.frame();
    EXPECT_TRUE(f.actions.empty());
}

TEST(GopWorkspace, ExtractAsksForTheAnnexBExportInTheCodecsName) {
    GopFixture f;
    f.session = session_with(10);
    f.session.video_spec.codec = "HEVC";
    f.frames(3);
    const gui::AccessNode* extract = f.find("Extract Raw Annex-B (.h265)");
    ASSERT_NE(extract, nullptr);
    EXPECT_TRUE(extract->enabled);
    f.click("Extract Raw Annex-B (.h265)");
    EXPECT_EQ(f.actions, (std::vector<Action>{act::Export{exports::ExportKind::AnnexB}}));
    f.frame();
    EXPECT_TRUE(f.actions.empty());
}

TEST(GopWorkspace, ZoomRowFrom25AccessUnitsOn) {
    GopFixture f;
    f.session = session_with(24);
    f.frames(3);
    EXPECT_EQ(f.find("Zoom window:"), nullptr);

    f.session = session_with(25);
    f.frames(3);
    ASSERT_NE(f.find("Zoom window:"), nullptr);
    ASSERT_NE(f.find("24f"), nullptr);
    ASSERT_NE(f.find("All (25f)"), nullptr);
    EXPECT_EQ(f.find("48f"), nullptr);
    EXPECT_FALSE(f.find("24f")->selected.value_or(false));
    EXPECT_FALSE(f.find("All (25f)")->selected.value_or(false));
    EXPECT_EQ(f.find("Prev"), nullptr);  // the window (25) shows them all
}

TEST(GopWorkspace, ChipsAndNavigationActInTheFrameOfTheClick) {
    GopFixture f;
    f.session = session_with(300);
    f.draft.gop_window = 48;
    f.draft.gop_window_start = 24;
    f.frames(3);
    EXPECT_TRUE(f.find("48f")->selected.value_or(false));
    EXPECT_EQ(f.count_drawn("#24\u2013#71 / 300"), 1u);

    // Prev: the same frame's range text already reads from the new start,
    // while Prev keeps the enabled state the row began with.
    f.click("Prev");
    EXPECT_EQ(f.draft.gop_window_start, 0u);
    EXPECT_EQ(f.count_drawn("#0\u2013#47 / 300"), 1u);
    EXPECT_TRUE(f.find("Prev")->enabled);
    f.frame();
    EXPECT_FALSE(f.find("Prev")->enabled);

    f.click("Next");
    EXPECT_EQ(f.draft.gop_window_start, 24u);
    f.frame();
    f.click("Next");
    EXPECT_EQ(f.draft.gop_window_start, 48u);

    // The All chip takes the navigation away in the frame of its click.
    f.frame();
    f.click("All (300f)");
    EXPECT_EQ(f.draft.gop_window, 300u);
    EXPECT_EQ(f.find("Prev"), nullptr);
    EXPECT_EQ(f.find("Next"), nullptr);
    f.frame();
    EXPECT_TRUE(f.find("All (300f)")->selected.value_or(false));
    EXPECT_NE(f.chart(), nullptr);
    EXPECT_EQ(f.count_drawn("Showing frames #0..#299 of 300  (Click any bar to inspect)"), 1u);

    // 24f while the start is past what it allows pulls it back.
    f.draft.gop_window = 64;
    f.draft.gop_window_start = 290;
    f.frames(2);
    f.click("24f");
    EXPECT_EQ(f.draft.gop_window, 24u);
    EXPECT_EQ(f.draft.gop_window_start, 276u);
    EXPECT_TRUE(f.actions.empty());
}

TEST(GopWorkspace, ChartClickSelectsAndTheInspectorFollows) {
    GopFixture f;
    f.session = session_with(30);
    f.session.access_units[17].warnings = {"one", "two", "three"};
    f.session.access_units[17].local_loss = true;
    f.draft.gop_window = 30;
    f.frames(3);
    EXPECT_EQ(f.count_drawn("#0"), 1u);  // nothing selected: the first frame

    const gui::AccessNode* chart = f.chart();
    ASSERT_NE(chart, nullptr);
    f.click_at(bar_centre(chart->rect, 17, 30));
    EXPECT_EQ(f.draft.selected_frame, 17u);
    f.frame();
    EXPECT_EQ(f.count_drawn("#17"), 1u);
    EXPECT_EQ(f.count_drawn("PACKET LOSS"), 1u);
    EXPECT_EQ(f.count_drawn("! one"), 1u);
    EXPECT_EQ(f.count_drawn("! two"), 1u);
    EXPECT_EQ(f.count_drawn("! three"), 0u);

    // A selection past the list (a shorter session loaded) shows the first.
    f.draft.selected_frame = 500;
    f.frames(2);
    EXPECT_EQ(f.count_drawn("#0"), 1u);
    EXPECT_EQ(f.count_drawn("CLEAN"), 1u);
}

TEST(GopWorkspace, AStartLeftFromALongerSessionDrawsTheLastFrame) {
    GopFixture f;
    f.session = session_with(40);
    f.draft.gop_window = 16;
    f.draft.gop_window_start = 1000;
    f.frames(3);
    EXPECT_EQ(f.count_drawn("Showing frames #39..#39 of 40  (Click any bar to inspect)"), 1u);
    EXPECT_EQ(f.count_drawn("#1000\u2013#39 / 40"), 1u);
    EXPECT_FALSE(f.find("Next")->enabled);
}

TEST(GopWorkspace, CardsAndChartAreSizedByTheArea) {
    const struct {
        gui::Vec2 size;
        float chart_height;
        float column;
    } cases[] = {
        // The scroll bar's gutter (10) and the padding (2 × 16) come off the width.
        {{1380.0F, 700.0F}, 147.0F, (1380.0F - 10.0F - 32.0F - 12.0F) * 0.5F},
        {{500.0F, 400.0F}, 112.0F, 260.0F},
        {{1000.0F, 900.0F}, 170.0F, (1000.0F - 10.0F - 32.0F - 12.0F) * 0.5F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.y);
        GopFixture f;
        f.h.screen = {std::max(c.size.x, 1380.0F), c.size.y + 200.0F};
        f.area = gui::Rect::from_min_size({0.0F, 100.0F}, c.size);
        f.session = diagnosis::build_example_session();
        f.frames(3);
        const gui::AccessNode* chart = f.chart();
        ASSERT_NE(chart, nullptr);
        EXPECT_FLOAT_EQ(chart->rect.height(), c.chart_height);
        // Cut with "…" where the column is narrower than the title.
        const auto spec = f.find_text_starting("Decoded Seq");
        const auto inspector = f.find_text_starting("Selected Acc");
        ASSERT_TRUE(spec && inspector);
        EXPECT_FLOAT_EQ(inspector->pos.x - spec->pos.x, c.column + 12.0F);
    }
}

TEST(GopWorkspace, LegendAndZoomRowWrapWhenNarrow) {
    const char* const legend[] = {"IDR / CRA Keyframe", "P-Frame", "B-Frame", "SPS / PPS / VPS",
                                  "Loss / Corrupted GOP Cascade"};
    const struct {
        float width;
        bool wraps;
    } cases[] = {{1380.0F, false}, {420.0F, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        GopFixture f;
        f.area = gui::Rect::from_min_size({0.0F, 100.0F}, {c.width, 700.0F});
        f.session = session_with(300);
        f.draft.gop_window = 48;
        f.draft.gop_window_start = 24;
        f.frames(3);
        float lowest = 0.0F;
        float highest = 1e9F;
        for (const char* label : legend) {
            const auto t = f.find_text(label);
            ASSERT_TRUE(t) << label;
            lowest = std::max(lowest, t->pos.y);
            highest = std::min(highest, t->pos.y);
            EXPECT_LE(t->pos.x + t->width, c.width) << label;
        }
        EXPECT_EQ(lowest > highest, c.wraps);
        // Every part of the zoom row stays inside the area, on as many lines
        // as it takes.
        for (const char* label : {"Zoom window:", "24f", "All (300f)", "Prev", "Next"}) {
            const gui::AccessNode* n = f.find(label);
            ASSERT_NE(n, nullptr) << label;
            EXPECT_LE(n->rect.max.x, c.width) << label;
        }
        EXPECT_EQ(f.find("Zoom window:")->rect.min.y < f.find("Next")->rect.min.y, c.wraps);
        // Drawn again with the same widths: the breaks hold in one pass.
        f.frame();
        EXPECT_EQ(f.passes, 1u);
    }
}

}  // namespace
}  // namespace ondrel::gop::testing
