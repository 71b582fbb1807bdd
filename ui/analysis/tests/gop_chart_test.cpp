/*
 * Checks the GOP chart at two levels: first the functions for window, layout, hit zones, texts and
 * colours, then the painted result. The drawn tests run paint_gop_chart in a ChartHarness, compute
 * the expected rectangles with gop_layout and gop_bar, and look for them among the shapes; so the
 * layout tests, with their numbers worked out by hand, are what pins the geometry itself. Pointer
 * and key input is sent first and takes effect in the draw that follows. The last test does the
 * same on an imported capture with lost packets.
 */
#include "ondrel/analysis/gop_chart.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"

namespace ondrel::analysis {
namespace {

using model::AccessUnitFrame;
using model::FrameKind;
using testing::ChartHarness;

// The index also sets the time, in steps of 40 ms from 142, so index 17 is at 822 ms. The damage
// flags keep their defaults; tests switch them on where needed.
AccessUnitFrame frame(std::uint64_t index, std::uint64_t bytes,
                      FrameKind kind = FrameKind::PredictedP) {
    AccessUnitFrame f;
    f.index = index;
    f.total_bytes = bytes;
    f.kind = kind;
    f.packet_count = 3;
    f.offset_ms = 142.0 + 40.0 * static_cast<double>(index);
    return f;
}

// P frames of equal size, each with its list position as its index, so tests that need the two to
// differ must overwrite the index.
std::vector<AccessUnitFrame> frames(std::size_t n, std::uint64_t bytes = 1000) {
    std::vector<AccessUnitFrame> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(frame(i, bytes));
    return out;
}

// The block every layout test uses: 400 × 200 at (20, 30), so the plot is
// (64, 44)–(408, 198), 344 wide and 154 high.
const gui::Rect kBlock = gui::Rect::from_min_size({20.0F, 30.0F}, {400.0F, 200.0F});

// A window is a half-open range, and in each case here it holds at least one frame. The start is
// clamped to n - 1 (1000 of 10 gives 9), the length raised to 1 (start 3 gives 3 to 4), and the
// end cut at n (8 + 5 gives 10).
TEST(GopWindow, StartAndLengthAreClampedToTheList) {
    const struct {
        std::size_t n;
        std::uint64_t start, len;
        GopWindow want;
    } cases[] = {
        {10, 0, 10, {0, 10}},
        {10, 1000, 64, {9, 10}},  // past the end: the last frame
        {10, 3, 0, {3, 4}},
        {10, 8, 5, {8, 10}},  // zero length is one; cut at end
        {1, 0, 1, {0, 1}},
        {300, 276, 24, {276, 300}},
        {10, 2, UINT64_MAX, {2, 10}},  // no wrap-around on a huge length
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gop_window(c.n, c.start, c.len), c.want)
            << c.n << " frames from " << c.start << " for " << c.len;
    }
}

TEST(GopLayout, PlotScaleAndBars) {
    auto fs = frames(10);
    // A zero and a peak among frames of 1000 bytes: the peak sets the scale, the zero tries the
    // minimum height.
    fs[4].total_bytes = 0;
    fs[7].total_bytes = 4000;
    const GopLayout l = gop_layout(kBlock, fs, 0, 10);
    EXPECT_EQ(l.plot, (gui::Rect{{64.0F, 44.0F}, {408.0F, 198.0F}}));
    EXPECT_EQ(l.max_bytes, 4000U);
    EXPECT_EQ(l.top_bytes, 5120.0);  // 3.9 KB, on a 5 KB axis
    // 344 / 10 = 34.4 for each slot; the bar gives up 1 point on either side, hence 32.4.
    EXPECT_FLOAT_EQ(l.slot_width, 34.4F);
    EXPECT_FLOAT_EQ(l.bar_width, 32.4F);
    // 4000 / 5120 of 154 is 120.3, so the bar's top lies at 198 - 120.3 = 77.7; its left edge is 7
    // slots in, plus the inset of 1.
    const GopBar tall = gop_bar(l, 7, 4000);
    EXPECT_FLOAT_EQ(tall.bar.min.y, 198.0F - 154.0F * 4000.0F / 5120.0F);
    EXPECT_FLOAT_EQ(gop_bar(l, 0, 5120).bar.min.y, 44.0F);  // the axis top fills the plot
    EXPECT_FLOAT_EQ(tall.bar.min.x, 64.0F + 7 * 34.4F + 1.0F);
    EXPECT_FLOAT_EQ(gop_bar(l, 4, 0).bar.height(), 5.0F);  // a 0-byte frame keeps 5 points
    EXPECT_FLOAT_EQ(gop_bar(l, 0, 1280).bar.height(), 154.0F / 4.0F);

    // One frame: the bar spans the plot minus 2 points.
    EXPECT_FLOAT_EQ(gop_layout(kBlock, frames(1), 0, 1).bar_width, 342.0F);
    // More than one frame per 4.5 points keeps 2.5-point bars; past one per
    // 2.5 points they overlap (a negative inset).
    const GopLayout many = gop_layout(kBlock, frames(200), 0, 200);
    // 200 frames leave 344 / 200 = 1.72 points for a slot, less than the bar, which therefore
    // starts left of its own slot.
    EXPECT_FLOAT_EQ(many.bar_width, 2.5F);
    EXPECT_LT(gop_bar(many, 3, 1000).bar.min.x, gop_bar(many, 3, 1000).slot.min.x);
    // An all-zero window scales against one byte.
    EXPECT_EQ(gop_layout(kBlock, frames(3, 0), 0, 3).max_bytes, 1U);
}

// The zone reaches 14 points below the plot, to take in the dots there, but not above or beside
// it. Slots are hit rather than bars, so the gaps between bars belong to a frame too: half a point
// left of the edge at 167.2 is beside bar 2 and still counts as 2.
TEST(GopLayout, HitZones) {
    const GopLayout l = gop_layout(kBlock, frames(10), 0, 10);
    const float edge = 64.0F + 3 * 34.4F;  // between bars 2 and 3
    const struct {
        gui::Vec2 p;
        std::optional<std::size_t> want;
        const char* what;
    } cases[] = {
        {{edge, 100.0F}, 3, "a shared edge belongs to the right-hand bar"},
        {{edge - 0.5F, 100.0F}, 2, "just left of the edge"},
        {{80.0F, 198.0F + 10.0F}, 0, "10 below the plot, over the parameter-set dots"},
        {{80.0F, 198.0F + 14.0F}, 0, "the zone's lower edge"},
        {{80.0F, 198.0F + 20.0F}, std::nullopt, "20 below the plot"},
        {{80.0F, 43.0F}, std::nullopt, "above the plot"},
        {{50.0F, 100.0F}, std::nullopt, "on the axis labels"},
        {{408.0F, 100.0F}, 9, "the plot's right edge"},
        {{409.0F, 100.0F}, std::nullopt, "right of the plot"},
        {{NAN, 100.0F}, std::nullopt, "no position"},
    };
    for (const auto& c : cases) EXPECT_EQ(gop_hit(l, c.p), c.want) << c.what;

    // A window further on reports list positions past its start.
    EXPECT_EQ(gop_hit(gop_layout(kBlock, frames(10), 6, 2), {80.0F, 100.0F}), 6U);
}

TEST(GopTexts, AxisLabelHoverTextAndKindLabels) {
    // The label is the axis top in units of 1024 bytes, rounded up to 1, 2, 2.5 or 5 times a power
    // of ten: 2560 bytes are exactly 2.5 and stay, 2561 go to 5, and 1048576 (1024 KB) go to 2000.
    const struct {
        std::uint64_t bytes;
        const char* want;
    } axis[] = {{61440, "100KB"}, {38850, "50KB"},     {1, "0.001KB"},
                {1024, "1KB"},    {2560, "2.5KB"},     {2561, "5KB"},
                {2048, "2KB"},    {1024000, "1000KB"}, {1048576, "2000KB"}};
    for (const auto& c : axis) EXPECT_EQ(gop_axis_label(c.bytes), c.want);

    const auto t = testing::texts();
    // One frame is changed step by step, and a flag once set stays set. 38850 / 1024 = 37.94 gives
    // the 37.9 KB.
    AccessUnitFrame f = frame(17, 38850, FrameKind::BidirectionalB);
    f.packet_count = 29;
    f.offset_ms = 822.5;  // half away from zero
    EXPECT_EQ(gop_hover_text(f, t), "Frame #17 [B] · 37.9 KB · 29 RTP pkts · +823 ms");
    f.gop_corrupted = true;
    EXPECT_EQ(gop_hover_text(f, t),
              "Frame #17 [B] · 37.9 KB · 29 RTP pkts · +823 ms · CORRUPTED CASCADE");
    f.local_loss = true;  // loss wins over the cascade
    EXPECT_EQ(gop_hover_text(f, t),
              "Frame #17 [B] · 37.9 KB · 29 RTP pkts · +823 ms · PACKET LOSS");
    f.offset_ms = NAN;  // the dash of every number that is not one
    EXPECT_EQ(gop_hover_text(f, t), "Frame #17 [B] · 37.9 KB · 29 RTP pkts · +— ms · PACKET LOSS");

    const std::pair<FrameKind, const char*> kinds[] = {{FrameKind::KeyframeIdr, "IDR"},
                                                       {FrameKind::ParameterSet, "PS"},
                                                       {FrameKind::PredictedP, "P"},
                                                       {FrameKind::BidirectionalB, "B"},
                                                       {FrameKind::AudioOrOther, "AU"}};
    for (const auto& [kind, label] : kinds) EXPECT_EQ(frame_kind_label(kind), label);
}

// The same frame throughout: each flag is added with the earlier one left on, so the last check
// has both loss and cascade set and shows which wins. An undamaged frame of the last kind takes
// the theme's muted text colour, not one from the palette.
TEST(GopColours, LossThenCascadeThenKind) {
    const auto tokens = ecomp::ThemeTokens::light_preset();
    const AnalysisPalette p = analysis_palette(false);
    AccessUnitFrame f = frame(0, 10, FrameKind::KeyframeIdr);
    EXPECT_EQ(gop_bar_colour(f, p, tokens), p.amber);
    f.kind = FrameKind::AudioOrOther;
    EXPECT_EQ(gop_bar_colour(f, p, tokens), tokens.text_muted);
    f.gop_corrupted = true;
    EXPECT_EQ(gop_bar_colour(f, p, tokens), with_alpha(p.red, 165));
    f.local_loss = true;
    EXPECT_EQ(gop_bar_colour(f, p, tokens), p.red);
}

// The chart of the example trace, drawn in the harness, 400 wide and 200 high.
struct GopChartDrawn : ::testing::Test {
    // Left at its defaults, the harness puts the block at (20, 30), 400 wide; with the height of
    // 200 in draw() that is kBlock, which layout() relies on. A test that changes the width must
    // build its own layout.
    ChartHarness h;
    model::StreamSession session = diagnosis::build_example_session();
    std::optional<std::uint64_t> selected;
    std::uint64_t start = 0;
    // At least as long as the example trace, so all its frames are shown; the caption check
    // expects the last one.
    std::uint64_t len = 64;
    // Overwritten by each draw: the index of the frame clicked, or empty without a click.
    std::optional<std::uint64_t> result;

    void draw() {
        h.draw([&](gui::Ui& ui) {
            result = paint_gop_chart(ui, testing::texts(), session.access_units, selected, start,
                                     len, 200.0F);
        });
    }
    [[nodiscard]] GopLayout layout() const {
        return gop_layout(kBlock, session.access_units, start, len);
    }
    // k is the position in the list, not the index field. The centre of the painted bar lies in
    // frame k's own hit zone, so pointer input sent there reaches that frame.
    [[nodiscard]] gui::Vec2 bar_centre(std::size_t k) const {
        return gop_bar(layout(), k, session.access_units[k].total_bytes).bar.center();
    }
};

TEST_F(GopChartDrawn, BarsStripesAndDotsOfTheExampleTrace) {
    draw();
    const auto p = analysis_palette(true);
    const auto& units = session.access_units;
    // The checks below index up to 25 and would read past the end of a shorter list.
    ASSERT_GE(units.size(), 26U);
    const GopLayout l = layout();
    // IDR frames in amber, their parameter sets as emerald dots under the plot.
    for (std::size_t k : {std::size_t{0}, std::size_t{25}}) {
        const GopBar b = gop_bar(l, k, units[k].total_bytes);
        const auto amber = h.rects_filled(p.amber);
        EXPECT_TRUE(std::any_of(amber.begin(), amber.end(),
                                [&](const gui::RectShape& r) { return r.rect == b.bar; }))
            << "IDR bar " << k;
        const auto dots = h.shapes_of<gui::CircleShape>();
        EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const gui::CircleShape& c) {
            return c.fill == p.emerald && c.radius == 2.8F && c.center.y == l.plot.max.y + 7.0F &&
                   c.center.x == b.bar.center().x;
        }));
    }
    // Frames 14 and 15 lost packets (full red, a red dot on top); 16 to 24 are
    // the cascade (red at 165). All eleven get a stripe over their whole slot.
    const auto stripes = h.rects_filled(with_alpha(p.red, 22));
    // 2 frames with loss + 9 in the cascade = 11. Alpha tells the red fills apart: 22 for stripes,
    // 165 for cascade bars, solid for loss.
    ASSERT_EQ(stripes.size(), 11U);
    // A slot does not depend on the frame's size, so 0 bytes will do here. First and last also pin
    // that stripes are painted in list order.
    EXPECT_EQ(stripes.front().rect, gop_bar(l, 14, 0).slot);
    EXPECT_EQ(stripes.back().rect, gop_bar(l, 24, 0).slot);
    EXPECT_EQ(h.rects_filled(p.red).size(), 2U);
    EXPECT_EQ(h.rects_filled(with_alpha(p.red, 165)).size(), 9U);
    const auto circles = h.shapes_of<gui::CircleShape>();
    EXPECT_EQ(std::count_if(circles.begin(), circles.end(),
                            [&](const gui::CircleShape& c) {
                                return c.fill == p.red && c.center.y == l.plot.min.y + 3.0F;
                            }),
              2);
    // The rest by kind: P sky, B violet.
    EXPECT_FALSE(h.rects_filled(p.sky).empty());
    EXPECT_FALSE(h.rects_filled(p.violet).empty());
    // Axis and caption (list positions, two blanks before the parenthesis).
    EXPECT_TRUE(h.find_text("0"));
    EXPECT_TRUE(h.find_text(gop_axis_label(l.max_bytes)));
    const auto caption =
        h.find_text("Showing frames #0..#" + std::to_string(units.size() - 1) + " of " +
                    std::to_string(units.size()) + "  (Click any bar to inspect)");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->color, h.tokens.text_muted);
}

TEST_F(GopChartDrawn, HoverDescribesTheFrameAndAClickReportsItsIndex) {
    h.settle_on([&](gui::Ui& ui) {
        result = paint_gop_chart(ui, testing::texts(), session.access_units, selected, start, len,
                                 200.0F);
    });
    h.move(bar_centre(14));
    draw();
    const auto& f = session.access_units[14];
    const auto hover = h.find_text(gop_hover_text(f, testing::texts()));
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->color, h.tokens.text);
    EXPECT_FALSE(result);

    // The result is the frame's index field, not its list position.
    session.access_units[14].index = 9000;
    h.click(bar_centre(14));
    draw();
    EXPECT_EQ(result, 9000U);

    // The press position decides, not where the button came up (here under
    // the next bar, 10 points below the plot).
    const gui::Vec2 press = bar_centre(3);
    h.move(press);
    h.press(press);
    // 10 points below the plot is still inside frame 4's hit zone, so a chart that went by the
    // release would answer 4 rather than nothing.
    h.release({bar_centre(4).x, layout().plot.max.y + 10.0F});
    draw();
    EXPECT_EQ(result, 3U);

    // Enter on the focused chart clicks where the pointer hovers; with the
    // pointer away there is no position and no click.
    h.move(bar_centre(7));
    h.key(gui::Key::Enter);
    draw();
    EXPECT_EQ(result, 7U);
    h.move({0.0F, 0.0F});
    h.key(gui::Key::Enter);
    draw();
    EXPECT_FALSE(result);

    // 20 points below the plot is outside every zone.
    h.click({bar_centre(3).x, layout().plot.max.y + 20.0F});
    draw();
    EXPECT_FALSE(result);
}

TEST_F(GopChartDrawn, SelectionOutlinesEveryShownFrameWithThatIndex) {
    session.access_units[5].index = 9000;
    session.access_units[6].index = 9000;
    selected = 9000;
    draw();
    const auto outlines = h.shapes_of<gui::RectShape>();
    std::vector<gui::RectShape> strokes;
    for (const auto& r : outlines) {
        // Width and kind together pick out the selection: the block's border is a stroked
        // rectangle too, but 1 point wide.
        if (r.stroke.width == 2.0F && r.stroke_kind == gui::StrokeKind::Outside)
            strokes.push_back(r);
    }
    ASSERT_EQ(strokes.size(), 2U);
    const GopLayout l = layout();
    EXPECT_EQ(strokes[0].rect, gop_bar(l, 5, session.access_units[5].total_bytes).bar.expand(1.5F));
    EXPECT_EQ(strokes[0].stroke.color, gui::Color32::from_hex(0xFFFFFF));
    EXPECT_EQ(strokes[0].corner_radius, gui::CornerRadius::same(3));

    // The next draw applies the new tokens, and the outline is then expected in the theme's text
    // colour.
    h.tokens = ecomp::ThemeTokens::light_preset();
    draw();
    bool light_outline = false;
    for (const auto& r : h.shapes_of<gui::RectShape>()) {
        light_outline |= r.stroke.width == 2.0F && r.stroke.color == h.tokens.text;
    }
    EXPECT_TRUE(light_outline);
}

TEST_F(GopChartDrawn, WindowPastTheEndShowsTheLastFrame) {
    // The start of 1000 is clamped to 10 - 1 = 9 and the length of 64 cut to one frame, so the
    // caption names the same frame twice.
    session.access_units.resize(10);
    start = 1000;
    draw();
    EXPECT_TRUE(h.find_text("Showing frames #9..#9 of 10  (Click any bar to inspect)"));
}

TEST_F(GopChartDrawn, AnEmptyListDrawsOnlyItsTextAndNeverClicks) {
    session.access_units.clear();
    h.settle_on([&](gui::Ui& ui) {
        result =
            paint_gop_chart(ui, testing::texts(), session.access_units, selected, 0, 1, 100.0F);
    });
    h.click(kBlock.center());
    h.draw([&](gui::Ui& ui) {
        result =
            paint_gop_chart(ui, testing::texts(), session.access_units, selected, 0, 1, 100.0F);
    });
    EXPECT_FALSE(result);
    const auto shapes = h.shapes();
    // Background first, then the message: no grid, bars, axis or caption. std::get throws if a
    // shape is of another kind, which fails the test.
    ASSERT_EQ(shapes.size(), 2U);
    const auto& bg = std::get<gui::RectShape>(shapes[0]);
    EXPECT_EQ(bg.fill, analysis_palette(true).chart_background);
    EXPECT_EQ(bg.stroke, (gui::Stroke{1.0F, h.tokens.border}));
    EXPECT_EQ(h.text_of(std::get<gui::TextShape>(shapes[1])),
              "No video access units captured in this session.");
}

TEST_F(GopChartDrawn, NarrowRegionsStillGetA260PointBlock) {
    h.width = 100.0F;
    draw();
    // The block's background is the first rectangle painted. It runs 160 points past its region
    // instead of shrinking to it.
    const auto bg = h.shapes_of<gui::RectShape>().front();
    EXPECT_FLOAT_EQ(bg.rect.width(), 260.0F);
}

TEST_F(GopChartDrawn, ADescriptionWiderThanTheChartIsCutAtItsEdge) {
    // Frame 14 lost packets: its description ends in "PACKET LOSS" (longer
    // still in German or Russian), wider than a 260-point block.
    h.width = 100.0F;
    h.settle_on([&](gui::Ui& ui) {
        result = paint_gop_chart(ui, testing::texts(), session.access_units, selected, start, len,
                                 200.0F);
    });
    // The geometry is taken from the painted block, because kBlock and layout() are 400 wide and
    // this one is 260.
    const gui::Rect block = h.shapes_of<gui::RectShape>().front().rect;
    const GopLayout l = gop_layout(block, session.access_units, start, len);
    h.move(gop_bar(l, 14, session.access_units[14].total_bytes).bar.center());
    draw();
    const std::string whole = gop_hover_text(session.access_units[14], testing::texts());
    std::optional<gui::TextShape> caption;
    for (const auto& t : h.shapes_of<gui::TextShape>()) {
        // A cut text is found by its start; the blank after 14 keeps a longer number from
        // matching.
        if (h.text_of(t).starts_with("Frame #14 ")) caption = t;
    }
    ASSERT_TRUE(caption);
    EXPECT_TRUE(h.text_of(*caption).ends_with("…")) << h.text_of(*caption);
    EXPECT_NE(h.text_of(*caption), whole);
    // The text gives up just its end: it starts at the plot's left edge and stops within the
    // block.
    EXPECT_EQ(caption->pos.x, l.plot.min.x);
    EXPECT_LE(caption->pos.x + caption->width, block.max.x);
}

TEST(GopChartCapture, LossStripesSitOnTheFramesTheDeletedPacketsHit) {
    auto imported =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-udp-loss.pcap");
    ASSERT_TRUE(imported) << imported.error();
    const auto& units = imported->access_units;
    ASSERT_FALSE(units.empty());
    std::vector<std::size_t> lossy;
    // Holds the lossy frames and those that are merely part of a cascade: each gets a stripe, but
    // the solid red bar is for the lossy ones.
    std::vector<std::size_t> damaged;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i].local_loss) lossy.push_back(i);
        if (units[i].local_loss || units[i].gop_corrupted) damaged.push_back(i);
    }
    // Without this the counts below could agree at zero and prove nothing.
    ASSERT_FALSE(lossy.empty()) << "the capture's deleted packets hit no frame";

    ChartHarness h;
    h.draw([&](gui::Ui& ui) {
        (void)paint_gop_chart(ui, testing::texts(), units, std::nullopt, 0, units.size(), 200.0F);
    });
    const auto p = analysis_palette(true);
    const GopLayout l = gop_layout(kBlock, units, 0, units.size());
    const auto stripes = h.rects_filled(with_alpha(p.red, 22));
    ASSERT_EQ(stripes.size(), damaged.size());
    for (std::size_t k = 0; k < damaged.size(); ++k) {
        // Stripes come in list order, so the k-th one belongs to the k-th damaged frame.
        EXPECT_EQ(stripes[k].rect, gop_bar(l, damaged[k], 0).slot) << "frame " << damaged[k];
    }
    EXPECT_EQ(h.rects_filled(p.red).size(), lossy.size());
}

}  // namespace
}  // namespace ondrel::analysis
