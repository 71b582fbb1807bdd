#include "ondrel/analysis/scope_chart.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "ondrel/analysis/header_badges.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/test_support/late_burst_capture.hpp"

namespace ondrel::analysis {
namespace {

using model::TelemetryPoint;
using testing::ChartHarness;

TelemetryPoint point(double offset, double kbps, double jitter, std::uint32_t lost = 0) {
    TelemetryPoint p;
    p.offset_ms = offset;
    p.bitrate_kbps = kbps;
    p.jitter_ms = jitter;
    p.lost_packets = lost;
    return p;
}

// A 400 × 134 block at (20, 30): the plot is (68, 54)–(372, 142).
const gui::Rect kBlock = gui::Rect::from_min_size({20.0F, 30.0F}, {400.0F, 134.0F});

TEST(ScopeScales, FloorsNanAndTime) {
    // The axes keep their floors and end on a round value at or above the
    // headroom; the peaks are what the telemetry really reached.
    const struct {
        std::vector<TelemetryPoint> points;
        double bpeak, bmax, btop, jpeak, jmax, jtop, t0, t1;
        const char* what;
    } cases[] = {
        {{point(0, 120, 2), point(1000, 480, 3)},
         480,
         500,
         1000,
         3,
         15,
         20,
         0,
         1000,
         "quiet stream"},
        {{point(0, 700, 33.3), point(50, 100, 1)},
         700,
         700,
         1000,
         33.3,
         33.3,
         50,
         0,
         50,
         "a 33.3 ms peak"},
        {{point(10, NAN, NAN), point(20, 900, 20)},
         900,
         900,
         2000,
         20,
         20,
         25,
         10,
         20,
         "NaN left out of the maxima"},
        {{point(0, 2110.6843212473705, 13.7), point(100, 5766.32, 2.2)},
         5766.32,
         5766.32,
         10000,
         13.7,
         15,
         20,
         0,
         100,
         "a real capture"},
        {{point(500, 600, 1), point(500, 600, 1)},
         600,
         600,
         1000,
         1,
         15,
         20,
         500,
         501,
         "no span: one millisecond"},
        {{point(500, 600, 1), point(NAN, 600, 1)},
         600,
         600,
         1000,
         1,
         15,
         20,
         500,
         501,
         "last offset not a number"},
        {{point(900, 600, 1), point(100, 600, 1)},
         600,
         600,
         1000,
         1,
         15,
         20,
         900,
         901,
         "running backwards"},
        {{point(0, NAN, NAN), point(1, NAN, NAN)},
         0,
         500,
         1000,
         0,
         15,
         20,
         0,
         1,
         "nothing measured"},
    };
    for (const auto& c : cases) {
        const ScopeScales s = scope_scales(c.points);
        EXPECT_EQ(s.bitrate_peak, c.bpeak) << c.what;
        EXPECT_EQ(s.bitrate_max, c.bmax) << c.what;
        EXPECT_EQ(s.bitrate_top, c.btop) << c.what;
        EXPECT_EQ(s.jitter_peak, c.jpeak) << c.what;
        EXPECT_EQ(s.jitter_max, c.jmax) << c.what;
        EXPECT_EQ(s.jitter_top, c.jtop) << c.what;
        EXPECT_EQ(s.t0, c.t0) << c.what;
        EXPECT_EQ(s.t1, c.t1) << c.what;
    }
}

TEST(ScopeLayout, MappingStaysOnThePlotForEveryValue) {
    const std::vector<TelemetryPoint> points{point(NAN, 600, 10), point(500, NAN, NAN, 2),
                                             point(1000, 100, -4), point(2000, 690, 18.75)};
    const ScopeLayout l = scope_layout(kBlock, points);
    EXPECT_EQ(l.plot, (gui::Rect{{68.0F, 54.0F}, {372.0F, 142.0F}}));
    for (const auto& p : points) {
        for (const float v : {scope_x(l, p), scope_bitrate_y(l, p), scope_jitter_y(l, p)}) {
            EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_GE(scope_x(l, p), l.plot.min.x);
        EXPECT_LE(scope_x(l, p), l.plot.max.x);
    }
    EXPECT_FLOAT_EQ(scope_bitrate_y(l, points[3]),
                    142.0F - 88.0F * 690.0F / 1000.0F);                              // a 1000k axis
    EXPECT_FLOAT_EQ(scope_jitter_y(l, points[3]), 142.0F - 88.0F * 18.75F / 25.0F);  // a 25ms axis
    EXPECT_FLOAT_EQ(scope_bitrate_y(l, points[1]), l.plot.max.y);  // NaN on the floor
}

TEST(ScopeLayout, HoverPicksByListPositionNotTime) {
    // Eleven points bunched at the start in time.
    std::vector<TelemetryPoint> points;
    for (int i = 0; i < 10; ++i) points.push_back(point(i, 600, 1));
    points.push_back(point(10000, 600, 1));
    const ScopeLayout l = scope_layout(kBlock, points);
    const float mid = (l.plot.min.x + l.plot.max.x) / 2.0F;
    const struct {
        gui::Vec2 p;
        std::optional<std::size_t> want;
    } cases[] = {
        {{mid, 100.0F}, 5},
        {{l.plot.min.x, l.plot.min.y}, 0},  // edges count as inside
        {{l.plot.max.x, l.plot.max.y}, 10},
        {{l.plot.min.x + 76.0F, 100.0F}, 3},  // 2.5 rounds away from zero, not to even
        {{l.plot.min.x - 1.0F, 100.0F}, std::nullopt},
        {{mid, l.plot.min.y - 1.0F}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scope_hover_index(l, points.size(), c.p), c.want);
}

TEST(ScopeTexts, Readout) {
    EXPECT_EQ(scope_readout(point(1250.0, 3512.5, 4.25, 3)),
              "1.25s · 3512 kbps · 4.2 ms jitter · 3 lost");
    EXPECT_EQ(scope_readout(point(80.0, 96.43, 13.75, 0)),
              "0.08s · 96.4 kbps · 13.8 ms jitter · 0 lost");
}

struct ScopeDrawn : ::testing::Test {
    ChartHarness h;
    std::vector<TelemetryPoint> points;
    double peak_jitter_ms = 0.0;  // the session's, for the caption
    void draw() {
        h.draw([&](gui::Ui& ui) {
            paint_scope_chart(ui, testing::texts(), points, peak_jitter_ms, 134.0F);
        });
    }
};

TEST_F(ScopeDrawn, FewerThanTwoPointsShowTheEmptyText) {
    for (std::size_t n : {0U, 1U}) {
        points.assign(n, point(0, 600, 1));
        draw();
        const auto shapes = h.shapes();
        ASSERT_EQ(shapes.size(), 2U) << n;
        EXPECT_EQ(h.text_of(std::get<gui::TextShape>(shapes[1])),
                  "Awaiting RTP media packets for live telemetry scope...");
    }
    points.push_back(point(100, 600, 1));
    draw();
    EXPECT_GT(h.shapes().size(), 10U);
}

TEST_F(ScopeDrawn, CaptionsAxesAreaAndLossMarkers) {
    points = {point(0, 300, 33.3, 2), point(500, 450, 2), point(1000, 420, 3)};
    peak_jitter_ms = 33.3;
    draw();
    const auto pal = analysis_palette(true);
    // The captions tell the real peaks, below the scale's floor too.
    const auto caption = h.find_text("BITRATE (max 450 kbps)");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->color, pal.sky);
    ASSERT_TRUE(h.find_text("JITTER (peak 33.3 ms)"));
    for (const char* t : {"1000k", "0", "50ms", "0ms", "0.0s", "0.5s", "1.0s"}) {
        EXPECT_TRUE(h.find_text(t)) << t;
    }
    // Four grid lines, each on the pixel row below its value (142 and 54),
    // then two area quads in sky at alpha 34.
    const auto lines = h.shapes_of<gui::LineShape>();
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(lines[0].a.y, 142.5F);
    EXPECT_EQ(lines[3].a.y, 54.5F);
    const auto paths = h.shapes_of<gui::PathShape>();
    ASSERT_EQ(paths.size(), 4U);  // two quads, the curve, the jitter line
    EXPECT_EQ(paths[0].fill, with_alpha(pal.sky, 34));
    EXPECT_TRUE(paths[0].closed);
    EXPECT_EQ(paths[2].stroke, (gui::Stroke{2.0F, pal.sky}));
    EXPECT_EQ(paths[3].stroke, (gui::Stroke{1.6F, pal.yellow}));
    // The first point lost packets: its marker stands on the plot's left edge.
    const auto marker = std::find_if(lines.begin(), lines.end(), [&](const gui::LineShape& l) {
        return l.stroke == gui::Stroke{1.5F, pal.red};
    });
    ASSERT_NE(marker, lines.end());
    EXPECT_EQ(marker->a, (gui::Vec2{68.0F, 58.0F}));
    EXPECT_EQ(marker->b, (gui::Vec2{68.0F, 142.0F}));

    h.tokens = ecomp::ThemeTokens::light_preset();
    draw();
    EXPECT_EQ(h.shapes_of<gui::PathShape>()[0].fill, with_alpha(analysis_palette(false).sky, 42));
}

TEST_F(ScopeDrawn, CaptionsAndAxisLabelsStayInsideTheBlock) {
    points = {point(0, 2110.6843212473705, 13.7), point(500, 5766.32, 2.2)};
    peak_jitter_ms = 13.7;
    draw();
    EXPECT_TRUE(h.find_text("BITRATE (max 5766 kbps)"));
    EXPECT_TRUE(h.find_text("JITTER (peak 13.7 ms)"));
    EXPECT_TRUE(h.find_text("10000k"));
    EXPECT_TRUE(h.find_text("20ms"));
    // Absurd rates and jitter still keep their labels within the block.
    points = {point(0, 123456789.0, 98765.4), point(500, 1.0, 1.0)};
    peak_jitter_ms = 98765.4;
    draw();
    for (const auto& t : h.shapes_of<gui::TextShape>()) {
        EXPECT_GE(t.pos.x, kBlock.min.x) << h.text_of(t);
        EXPECT_LE(t.pos.x + t.width, kBlock.max.x) << h.text_of(t);
    }
}

TEST_F(ScopeDrawn, ReadoutBoxStaysOverThePlotAndItsTextInTheBox) {
    points = {point(0, 600, 1), point(500, 700, 2, 12), point(1000, 800, 3, 1234)};
    // The box is 8 narrower than the plot, at most 310 wide, centred on its
    // point until that would take it past the plot's sides less 4 (and so
    // out of the block, or over the axis labels beside the plot's top). In
    // the narrowest block its text is cut with "…".
    const struct {
        float width;  // of the block, at x = 20: the plot from 68 to width - 28
        float pointer;
        float cursor;
        gui::Rect box;
        const char* readout;
    } cases[] = {
        {600.0F,
         69.0F,
         68.0F,
         {{72.0F, 55.5F}, {382.0F, 74.5F}},
         "0.00s · 600 kbps · 1.0 ms jitter · 0 lost"},
        {600.0F,
         320.0F,
         320.0F,
         {{165.0F, 55.5F}, {475.0F, 74.5F}},
         "0.50s · 700 kbps · 2.0 ms jitter · 12 lost"},
        {600.0F,
         571.0F,
         572.0F,
         {{258.0F, 55.5F}, {568.0F, 74.5F}},
         "1.00s · 800 kbps · 3.0 ms jitter · 1234 lost"},
        {400.0F,
         371.0F,
         372.0F,
         {{72.0F, 55.5F}, {368.0F, 74.5F}},
         "1.00s · 800 kbps · 3.0 ms jitter · 1234 lost"},
        {260.0F, 69.0F, 68.0F, {{72.0F, 55.5F}, {228.0F, 74.5F}}, "0.00s · 600 kbps"},
        {260.0F, 231.0F, 232.0F, {{72.0F, 55.5F}, {228.0F, 74.5F}}, "1.00s · 800 kbps"},
    };
    const auto chart = [&](gui::Ui& ui) {
        paint_scope_chart(ui, testing::texts(), points, peak_jitter_ms, 134.0F);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} wide, pointer at {}", c.width, c.pointer));
        h.width = c.width;
        h.settle_on(chart);
        h.move({c.pointer, 100.0F});
        draw();
        const auto boxes = h.rects_filled(h.tokens.surface_raised);
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].rect, c.box);
        const bool whole = c.width > 260.0F;
        const auto text = whole ? h.find_text(c.readout) : h.find_text_starting(c.readout);
        ASSERT_TRUE(text);
        EXPECT_EQ(h.text_of(*text).ends_with("…"), !whole) << h.text_of(*text);
        EXPECT_EQ(text->color, h.tokens.text);
        EXPECT_GE(text->pos.x, c.box.min.x + 6.0F);
        EXPECT_LE(text->pos.x + text->width, c.box.max.x - 6.0F);
        const auto lines = h.shapes_of<gui::LineShape>();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const gui::LineShape& l) {
            return l.stroke == gui::Stroke{1.0F, ecomp::linear_fade(h.tokens.text, 0.55F)} &&
                   l.a.x == c.cursor + 0.5F;
        }));
    }

    // Over the block but off the plot: no read-out.
    h.move({30.0F, 100.0F});
    draw();
    EXPECT_TRUE(h.rects_filled(h.tokens.surface_raised).empty());
}

// One peak on every screen: the caption tells the session's peak, which the
// telemetry may miss; the jitter axis stays scaled to the line it carries.
TEST_F(ScopeDrawn, CaptionTellsTheSessionPeakAxisTheTelemetry) {
    struct Case {
        const char* name;
        double telemetry_peak;
        double session_peak;
        const char* caption;
        const char* axis_top;
    };
    const Case cases[] = {
        {"the peak between two windows", 28.2, 28.4, "JITTER (peak 28.4 ms)", "50ms"},
        {"a burst past the telemetry", 6.0, 31.25, "JITTER (peak 31.2 ms)", "20ms"},
        {"no media", 0.0, 0.0, "JITTER (peak 0.0 ms)", "20ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points = {point(0, 600, c.telemetry_peak), point(500, 700, 1)};
        peak_jitter_ms = c.session_peak;
        draw();
        const auto caption = h.find_text(c.caption);
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->color, analysis_palette(true).yellow);
        EXPECT_TRUE(h.find_text(c.axis_top));
        const auto texts = h.texts_drawn();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.starts_with("JITTER"); }),
                  1);
    }
}

TEST_F(ScopeDrawn, NanValuesNeverReachACoordinate) {
    points = {point(NAN, 600, 1), point(500, NAN, NAN, 1), point(1000, INFINITY, NAN)};
    draw();
    const gui::ShapeLog& log = h.ctx.shape_log();
    for (const auto& s : h.shapes()) {
        if (const auto* p = std::get_if<gui::PathShape>(&s)) {
            for (const gui::Vec2 v : log.points(p->points)) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            }
        } else if (const auto* l = std::get_if<gui::LineShape>(&s)) {
            EXPECT_TRUE(std::isfinite(l->a.x) && std::isfinite(l->b.x));
        } else if (const auto* c = std::get_if<gui::CircleShape>(&s)) {
            EXPECT_TRUE(std::isfinite(c->center.x));
        }
    }
}

TEST(ScopeCard, HeaderWithTheBitrateBadgeThenTheChart) {
    ChartHarness h;
    const model::StreamSession session = diagnosis::build_example_session();
    h.draw([&](gui::Ui& ui) { show_scope_card(ui, testing::texts(), session); });
    // At 400 points the title is cut with "…" before the badge, not run under it.
    const auto title = h.find_text_starting("Bitrate, Jitter");
    const auto badge = h.find_text(bitrate_badge_text(session));
    ASSERT_TRUE(title);
    ASSERT_TRUE(badge);
    EXPECT_GT(badge->pos.x, title->pos.x);  // at the right end of the header
    EXPECT_LT(title->pos.x + title->width, badge->pos.x);
    EXPECT_TRUE(h.ctx.shape_log().text(title->text).ends_with("…"));
    const auto chart = h.rects_filled(analysis_palette(true).chart_background);
    ASSERT_EQ(chart.size(), 1U);
    EXPECT_EQ(chart[0].rect.height(), 134.0F);
    EXPECT_GE(chart[0].rect.min.y, title->pos.y + 5.0F);
}

// The card's caption and the other screens tell one peak: on the example
// trace the telemetry's largest jitter (28.2 ms) falls short of the stream's
// (28.4 ms); on a capture longer than the telemetry's minute the burst that
// makes the peak lies past it. The jitter axis stays the telemetry's.
TEST(ScopeCard, CaptionTellsTheSessionsPeakJitter) {
    struct Case {
        const char* name;
        model::StreamSession session;
        const char* caption;
        const char* axis_top;
    };
    auto late_burst =
        capture::build_capture_session("late-burst.pcap", test_support::late_burst::capture());
    ASSERT_TRUE(late_burst) << late_burst.error();
    const Case cases[] = {
        {"example trace", diagnosis::build_example_session(), "JITTER (peak 28.4 ms)", "50ms"},
        {"86 s capture with a late burst", *late_burst, "JITTER (peak 31.9 ms)", "20ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fmt::format("JITTER (peak {:.1f} ms)", model::max_jitter_ms(c.session)),
                  c.caption);
        ChartHarness h;
        h.draw([&](gui::Ui& ui) { show_scope_card(ui, testing::texts(), c.session); });
        EXPECT_TRUE(h.find_text(c.caption));
        EXPECT_TRUE(h.find_text(c.axis_top));
    }
}

TEST(HeaderBadges, BitrateInPlainForm) {
    model::StreamSession s;
    s.rtp_metrics.resize(1);
    s.rtp_metrics[0].bitrate_kbps = 1234.5;
    EXPECT_EQ(bitrate_badge_text(s), "1234 kbps");  // ties to even
    s.rtp_metrics[0].bitrate_kbps = 2110.6843212473705;
    EXPECT_EQ(bitrate_badge_text(s), "2111 kbps");
    s.rtp_metrics[0].bitrate_kbps = 96.43;
    EXPECT_EQ(bitrate_badge_text(s), "96.4 kbps");
    s.rtp_metrics[0].bitrate_kbps = 2000.0;
    EXPECT_EQ(bitrate_badge_text(s), "2000 kbps");
    s.rtp_metrics.clear();
    EXPECT_EQ(bitrate_badge_text(s), "0 kbps");
}

}  // namespace
}  // namespace ondrel::analysis
