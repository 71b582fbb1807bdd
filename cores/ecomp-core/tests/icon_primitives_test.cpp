/*
 * Checks the geometry of the icon drawing helpers, from corner rounding and strokes up to whole
 * icons. The corner tests call a pure function on point lists; the others draw on a recorded
 * canvas and inspect the shapes it logged, in the order they were painted. Most helpers take grid
 * coordinates and multiply them by the canvas unit, so expected values are grid numbers times that
 * unit. Several sizes have a floor in points, which the small units in the tables are there to
 * reach. The last test covers how a rectangle is turned into the icon's square and unit.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icon_test_support.hpp"

namespace ondrel::ecomp {
namespace {

using gui::CircleShape;
using gui::Color32;
using gui::PathShape;
using gui::Rect;
using gui::RectShape;
using testing::Drawing;
using testing::kOpaque;
using testing::kTranslucent;

constexpr float pi = std::numbers::pi_v<float>;

// Compares each axis by itself; a tolerance of 0 demands exact equality.
void expect_near(Vec2 got, Vec2 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST(RoundIconCorners, CornersThatStaySharp) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        bool closed;
        float radius;
    };
    // A radius of 0.02 still counts as sharp, so rounding starts above it. In the fold back the
    // edges nearly coincide, about 0.01 / 5 = 0.002 radians apart. In the last row the tangent
    // length is limited to 0.45 x 0.05 = 0.0225, too little to round.
    const Case cases[] = {
        {"two points", {{0, 0}, {5, 0}}, false, 1.0F},
        {"radius at the threshold", {{0, 0}, {5, 0}, {5, 5}}, false, 0.02F},
        {"zero radius", {{0, 0}, {5, 0}, {5, 5}}, true, 0.0F},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, false, 1.0F},
        {"fold back", {{0, 0}, {5, 0}, {0, 0.01F}}, false, 1.0F},
        {"zero-length edge", {{0, 0}, {5, 0}, {5, 0}, {5, 5}}, false, 1.0F},
        {"corner too small to round", {{0, 0}, {0.05F, 0}, {0.05F, 0.05F}}, false, 0.38F},
    };
    for (const auto& c : cases) {
        const auto out = round_icon_corners(c.points, c.closed, c.radius);
        // The whole list must come back unchanged, so the repeated point of the zero-length edge
        // is kept as well.
        EXPECT_EQ(out, c.points) << c.name;
    }
}

TEST(RoundIconCorners, RightAngleBecomesAQuarterCircle) {
    const std::vector<Vec2> in = {{0, 0}, {10, 0}, {10, 10}};
    const auto out = round_icon_corners(in, false, 0.38F);
    // An open path keeps its two ends and each rounded corner turns into six points: 2 + 6 = 8. At
    // a right angle the tangent distance equals the radius, because tan(45°) is 1.
    ASSERT_EQ(out.size(), 8U);
    expect_near(out.front(), {0, 0}, 0, "first kept");
    expect_near(out.back(), {10, 10}, 0, "last kept");
    // Tangent points 0.38 from the corner, all six on the circle about (9.62, 0.38).
    expect_near(out[1], {9.62F, 0}, 1e-4F, "first tangent");
    expect_near(out[6], {10, 0.38F}, 1e-4F, "second tangent");
    for (std::size_t i = 1; i <= 6; ++i)
        EXPECT_NEAR((out[i] - Vec2{9.62F, 0.38F}).length(), 0.38F, 1e-4F) << i;
}

TEST(RoundIconCorners, ObtuseAcuteAndClosedCorners) {
    // Obtuse: 135° between the edges; the arc is short and hugs the corner.
    {
        const std::vector<Vec2> in = {{0, 0}, {10, 0}, {20, 10}};
        const auto out = round_icon_corners(in, false, 1.0F);
        ASSERT_EQ(out.size(), 8U);
        // The half angle is 135° / 2 = 67.5°, or 3π/8, which gives t of about 0.414 and a first
        // tangent near (9.586, 0).
        const float t = 1.0F / std::tan(3.0F * pi / 8.0F);  // radius / tan(half)
        expect_near(out[1], {10 - t, 0}, 1e-4F, "obtuse tangent");
    }
    // Acute with a large radius: t is capped at 45 % of the shorter edge.
    {
        const std::vector<Vec2> in = {{0, 0}, {2, 0}, {0, 1}};
        const auto out = round_icon_corners(in, false, 5.0F);
        ASSERT_EQ(out.size(), 8U);
        const float lb = std::hypot(2.0F, 1.0F);
        // Unit vector from the corner (2, 0) along the longer edge, whose length is √5. Without
        // the cap t would be about 21, far past both edges; with it the arc starts at (1.1, 0).
        const Vec2 ub{-2.0F / lb, 1.0F / lb};
        expect_near(out[1], {2 - 0.45F * 2, 0}, 1e-4F, "capped on the short edge");
        expect_near(out[6], Vec2{2, 0} + ub * (0.45F * 2), 1e-4F, "same t on the long edge");
    }
    // Closed: every corner rounds, 6 points each, even the first.
    {
        const std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        const auto out = round_icon_corners(square, true, 1.0F);
        ASSERT_EQ(out.size(), 24U);
        // The edge into the first corner comes from the last point (0, 10), so the arc begins one
        // radius up that edge, at (0, 1).
        expect_near(out[0], {0, 1}, 1e-4F, "first corner starts on the closing edge");
    }
    // A turn the other way sweeps the other way: still a short arc.
    {
        const std::vector<Vec2> in = {{10, 10}, {10, 0}, {0, 0}};
        const auto out = round_icon_corners(in, false, 1.0F);
        ASSERT_EQ(out.size(), 8U);
        // The arc's circle is centred on (9, 1) with radius 1. Sweeping the long way round would
        // reach x = 8 and y = 2, which these bounds rule out.
        for (std::size_t i = 1; i <= 6; ++i) {
            EXPECT_GE(out[i].x, 9.0F - 1e-4F);
            EXPECT_LE(out[i].y, 1.0F + 1e-4F);
        }
    }
}

TEST(StrokeIconSegment, CapsulePointsAndFloors) {
    struct Case {
        float unit;
        float width;
        float half;  // expected half width in points
    };
    // The half width is unit x width / 2, but at least 0.45 points: 2 x 1.95 / 2 = 1.95 stays,
    // while 0.2 x 1.42 / 2 = 0.142 is raised.
    const Case cases[] = {
        {1.0F, 1.42F, 0.71F},
        {2.0F, 1.95F, 1.95F},
        {0.2F, 1.42F, 0.45F},  // 0.142 floored
        {0.5F, 1.6F, 0.45F},   // 0.4 floored
    };
    for (const auto& c : cases) {
        Drawing w;
        w.canvas(c.unit, kOpaque,
                 [&](IconCanvas& cv) { stroke_icon_segment(cv, 2, 3, 12, 3, c.width); });
        const auto shapes = w.shapes();
        ASSERT_EQ(shapes.size(), 1U);
        // The segment is a filled outline without a stroke, so its thickness lives in the points
        // and not in a stroke width.
        const auto& path = std::get<PathShape>(shapes[0]);
        EXPECT_TRUE(path.closed);
        EXPECT_EQ(path.fill, kOpaque);
        EXPECT_TRUE(path.stroke.is_empty());
        const auto pts = w.points(path);
        // Each half circle has seven points 30° apart, so the fourth of each, at index 3 and 10,
        // is the tip. The order matters: P2's end comes first and P1's follows, which closes the
        // outline without crossing itself.
        ASSERT_EQ(pts.size(), 14U);
        const Vec2 p1{2 * c.unit, 3 * c.unit};
        const Vec2 p2{12 * c.unit, 3 * c.unit};
        // P2's half circle first, from θ − π/2 (straight up on screen) round the end.
        expect_near(pts[0], p2 + Vec2{0, -c.half}, 1e-4F, "P2 start");
        expect_near(pts[3], p2 + Vec2{c.half, 0}, 1e-4F, "P2 tip");
        expect_near(pts[6], p2 + Vec2{0, c.half}, 1e-4F, "P2 end");
        expect_near(pts[7], p1 + Vec2{0, c.half}, 1e-4F, "P1 start");
        expect_near(pts[10], p1 + Vec2{-c.half, 0}, 1e-4F, "P1 tip");
        expect_near(pts[13], p1 + Vec2{0, -c.half}, 1e-4F, "P1 end");
    }
}

TEST(StrokeIconSegment, ZeroLengthIsADot) {
    Drawing d;
    d.canvas(0.2F, kOpaque, [](IconCanvas& cv) { stroke_icon_segment(cv, 5, 5, 5, 5, 1.42F); });
    const auto shapes = d.shapes();
    ASSERT_EQ(shapes.size(), 1U);
    // With no direction to build a capsule from, the result is a circle with the same half width
    // floor, centred on 5 x 0.2 = 1.
    const auto& dot = std::get<CircleShape>(shapes[0]);
    EXPECT_FLOAT_EQ(dot.radius, 0.45F);
    EXPECT_EQ(dot.fill, kOpaque);
    expect_near(dot.center, {1, 1}, 1e-6F, "at P1");
}

TEST(StrokeIconPath, RoundCapsOnlyForAnOpaqueColour) {
    // Caps are separate circles laid over the line's ends. With a translucent colour the overlap
    // would blend twice and show as darker or denser spots, so only the path is drawn then.
    for (const auto colour : {kOpaque, kTranslucent}) {
        Drawing d;
        d.canvas(2.0F, colour, [](IconCanvas& cv) {
            stroke_icon_path(cv, {{1, 1}, {5, 1}, {5, 9}});
        });
        const auto shapes = d.shapes();
        const bool opaque = colour == kOpaque;
        ASSERT_EQ(shapes.size(), opaque ? 3U : 1U);
        const auto& path = std::get<PathShape>(shapes[0]);
        EXPECT_FALSE(path.closed);
        EXPECT_EQ(path.fill, Color32::transparent());
        // The default line width of 1.42 times the unit of 2; a cap's radius is half of that.
        EXPECT_FLOAT_EQ(path.stroke.width, 2.84F);
        if (!opaque) continue;
        const auto& first = std::get<CircleShape>(shapes[1]);
        const auto& last = std::get<CircleShape>(shapes[2]);
        EXPECT_FLOAT_EQ(first.radius, 1.42F);
        // The points are passed through as they are: at unit 2 the cap still sits on (1, 1).
        // Callers of the path helper hand in screen points, not grid coordinates.
        EXPECT_EQ(first.center, (Vec2{1, 1}));
        EXPECT_EQ(last.center, (Vec2{5, 9}));
        EXPECT_TRUE(first.stroke.is_empty());
    }
    // A single point makes no line and gets no caps either.
    Drawing one;
    one.canvas(1.0F, kOpaque, [](IconCanvas& cv) { stroke_icon_path(cv, {{1, 1}}); });
    EXPECT_TRUE(one.shapes().empty());
}

TEST(StrokeIconPolygon, ZeroStrokeAddsAnInvisibleOutline) {
    struct Case {
        const char* name;
        Color32 colour;
        float width;
        bool stroked;
    };
    // Only a width of zero or less, or exactly transparent black, counts as no stroke. White with
    // zero alpha is a different value and keeps its stroke.
    const Case cases[] = {
        {"normal", kOpaque, 1.42F, true},
        {"zero width", kOpaque, 0.0F, false},
        {"negative width", kOpaque, -1.0F, false},
        {"transparent black", Color32::transparent(), 1.42F, false},
        {"transparent white is still a colour", Color32::from_rgba_premultiplied(255, 255, 255, 0),
         1.42F, true},
    };
    const std::vector<Vec2> tri = {{2, 2}, {10, 2}, {6, 8}};
    for (const auto& c : cases) {
        Drawing d;
        // The canvas is built by hand here, because the stroke width has to vary from case to
        // case.
        d.h.frame([&](gui::Ui& ui) {
            gui::Painter p = ui.painter();
            IconCanvas cv{p, {0, 0}, gui::Stroke{c.width, c.colour}, 1.0F, c.colour};
            stroke_icon_polygon(cv, tri, 0.45F);
        });
        const auto shapes = d.shapes();
        ASSERT_EQ(shapes.size(), 1U) << c.name;
        const auto& path = std::get<PathShape>(shapes[0]);
        EXPECT_TRUE(path.closed) << c.name;
        // Three corners of six points each, whether or not a stroke is drawn: the shape is added
        // in every case.
        EXPECT_EQ(d.points(path).size(), 18U) << c.name;
        if (c.stroked) {
            EXPECT_EQ(path.stroke, (gui::Stroke{c.width, c.colour})) << c.name;
        } else {
            EXPECT_EQ(path.stroke, gui::Stroke{}) << c.name;
        }
    }
}

TEST(IconGenerators, CountsAndEnds) {
    Drawing d;
    d.canvas(2.0F, kOpaque, [](IconCanvas& cv) {
        // An open arc of n steps returns n + 1 points, both ends included. At unit 2 the centre
        // (10, 10) becomes (20, 20) and the radius 5 becomes 10. Screen y grows downward, so
        // growing angles run clockwise to the eye.
        const auto arc = icon_arc_points(cv, 10, 10, 5, 0, pi, 8);
        ASSERT_EQ(arc.size(), 9U);
        expect_near(arc.front(), {30, 20}, 1e-4F, "arc start");
        expect_near(arc[4], {20, 30}, 1e-4F, "arc middle, down on screen");
        expect_near(arc.back(), {10, 20}, 1e-4F, "arc end");
        // An end below the start runs the other way.
        const auto back = icon_arc_points(cv, 10, 10, 5, 0, -pi, 8);
        expect_near(back[4], {20, 10}, 1e-4F, "counter-clockwise middle, up on screen");

        const auto ea = icon_ellipse_arc_points(cv, 10, 10, 4, 2, 0, pi / 2, 10);
        ASSERT_EQ(ea.size(), 11U);
        expect_near(ea.front(), {28, 20}, 1e-4F, "ellipse arc start");
        expect_near(ea.back(), {20, 24}, 1e-4F, "ellipse arc end");

        const auto bz = icon_bezier_points(cv, {0, 0}, {0, 10}, {10, 10}, {10, 0}, 12);
        ASSERT_EQ(bz.size(), 13U);
        expect_near(bz.front(), {0, 0}, 1e-6F, "curve start");
        // At t = 0.5 the curve is at ((3 x 10 + 10) / 8, (3 x 10 + 3 x 10) / 8) = (5, 7.5) on the
        // grid, doubled by the unit.
        expect_near(bz[6], {10, 15}, 1e-4F, "curve middle");
        expect_near(bz.back(), {20, 0}, 1e-4F, "curve end");

        const auto el = icon_ellipse_points(cv, 10, 10, 4, 2, 18);
        // A full ellipse returns n points and not n + 1, since the closing point would repeat the
        // first. Point 9 of 18 is therefore exactly opposite the start.
        ASSERT_EQ(el.size(), 18U);
        expect_near(el.front(), {28, 20}, 1e-4F, "ellipse start");
        expect_near(el[9], {12, 20}, 1e-4F, "ellipse half way");
    });
}

TEST(IconFrames, CornerRadiusIsAWholePoint) {
    struct Case {
        float k;
        float unit;
        std::uint8_t radius;
    };
    // The radius is k x unit rounded to a whole number with halves going up: 1.25 x 2 = 2.5 gives
    // 3, 0.7 x 0.5 = 0.35 gives 0. The result is capped at 127, as 2.6 x 100 shows.
    const Case cases[] = {
        {2.0F, 1.0F, 2}, {2.0F, 0.8F, 2},     {2.0F, 0.7F, 1},  {2.2F, 0.8F, 2},
        {2.2F, 0.5F, 1}, {2.2F, 0.2F, 0},     {1.25F, 2.0F, 3}, {0.5F, 1.0F, 1},
        {0.0F, 5.0F, 0}, {2.6F, 100.0F, 127}, {1.8F, 0.5F, 1},  {0.7F, 0.5F, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icon_frame_radius(c.k, c.unit), c.radius) << c.k << " x " << c.unit;
        Drawing d;
        d.canvas(c.unit, kOpaque, [&](IconCanvas& cv) {
            paint_icon_frame(cv, {2, 3}, {18, 17}, c.k, FrameStroke::Centred);
            paint_icon_block(cv, {2, 3}, {18, 17}, c.k);
        });
        const auto shapes = d.shapes();
        ASSERT_EQ(shapes.size(), 2U);
        // The frame is painted first and the block second. They share the same corners and k but
        // are opposites in style: the frame has a stroke and no fill, the block a fill and no
        // stroke.
        const auto& frame = std::get<RectShape>(shapes[0]);
        const auto& block = std::get<RectShape>(shapes[1]);
        EXPECT_EQ(frame.corner_radius, gui::CornerRadius::same(c.radius));
        EXPECT_EQ(frame.stroke_kind, gui::StrokeKind::Middle);
        EXPECT_EQ(frame.fill, Color32::transparent());
        EXPECT_EQ(block.fill, kOpaque);
        EXPECT_TRUE(block.stroke.is_empty());
        EXPECT_EQ(frame.rect, (Rect{{2 * c.unit, 3 * c.unit}, {18 * c.unit, 17 * c.unit}}));
    }
}

TEST(IconDotsAndRings, DotsKeepAFloorRingsShrink) {
    Drawing d;
    d.canvas(0.1F, kOpaque, [](IconCanvas& cv) {
        paint_icon_dot(cv, {10, 10}, 4.6F);
        paint_icon_ring(cv, {10, 10}, 7.2F);
    });
    const auto shapes = d.shapes();
    ASSERT_EQ(shapes.size(), 2U);
    // At unit 0.1 the dot would fall below the 0.75 point floor and is raised to it. The ring
    // keeps scaling, radius 7.2 x 0.1 and stroke 1.42 x 0.1, so a tiny ring gets thinner instead
    // of filling up.
    EXPECT_FLOAT_EQ(std::get<CircleShape>(shapes[0]).radius, 0.75F);
    EXPECT_EQ(std::get<CircleShape>(shapes[0]).fill, kOpaque);
    const auto& ring = std::get<CircleShape>(shapes[1]);
    EXPECT_NEAR(ring.radius, 0.72F, 1e-6F);
    EXPECT_EQ(ring.fill, Color32::transparent());
    EXPECT_NEAR(ring.stroke.width, 0.142F, 1e-6F);
}

TEST(StrokeIconCloud, ClosedAndOpen) {
    Drawing closed;
    // Unit 1 makes screen points equal grid units. The first argument picks the open form, which
    // is a path with round caps in place of a closed outline.
    closed.canvas(1.0F, kOpaque, [](IconCanvas& cv) { stroke_icon_cloud(false, cv, 12); });
    auto shapes = closed.shapes();
    ASSERT_EQ(shapes.size(), 1U);
    EXPECT_TRUE(std::get<PathShape>(shapes[0]).closed);

    // The open cloud's 39 grid points keep their ends: a gap from 6.6 to 13.4.
    Drawing open;
    open.canvas(1.0F, kOpaque, [](IconCanvas& cv) { stroke_icon_cloud(true, cv, 11); });
    shapes = open.shapes();
    ASSERT_EQ(shapes.size(), 3U);  // path and two caps
    const auto pts = open.points(std::get<PathShape>(shapes[0]));
    expect_near(pts.front(), {6.6F, 14.2F}, 1e-5F, "gap start");
    expect_near(pts.back(), {13.4F, 14.2F}, 1e-5F, "gap end");
    // The tested band is 0.1 narrower than the gap on each side, so the two end points themselves
    // do not trip it. A path closed by mistake with points across the bottom would.
    for (const auto p : pts) {
        if (p.x > 6.7F && p.x < 13.3F && p.y > 13.0F)
            ADD_FAILURE() << "nothing crosses the gap: " << p.x << "," << p.y;
    }
}

TEST(PaintIcon, SquareAndResultRules) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Rect rect;
        IconId id;
        // `result` depends on the id alone: a known icon reports true even when its rectangle
        // leaves nothing to draw.
        bool result;
        bool draws;
        Vec2 origin;  // of the icon square, when drawn
        float unit;
    };
    // The square's side is the shorter finite extent and the unit is a twentieth of it: 30 x 18
    // gives side 18, unit 0.9 and, once centred, x origin (30 - 18) / 2 = 6. With one edge NaN the
    // square rests on the finite one, so a right edge of 40 and a side of 24 start at 16. With no
    // finite edge across, nothing is drawn.
    const Case cases[] = {
        {"0 x 10", {{0, 0}, {0, 10}}, 1, true, false, {}, 0},
        {"negative", {{10, 0}, {0, 10}}, 1, true, false, {}, 0},
        {"NaN both", {{0, 0}, {nan, nan}}, 1, true, false, {}, 0},
        {"infinite", {{0, 0}, {inf, inf}}, 1, true, false, {}, 0},
        {"NaN width, height 24", {{0, 0}, {nan, 24}}, 1, true, true, {0, 0}, 1.2F},
        {"NaN left edge", {{nan, 10}, {40, 34}}, 1, true, true, {16, 10}, 1.2F},
        {"no finite edge across", {{nan, 0}, {inf, 24}}, 1, true, false, {}, 0},
        {"30 x 18", {{0, 0}, {30, 18}}, 1, true, true, {6, 0}, 0.9F},
        {"id 230", {{0, 0}, {20, 20}}, ICON_NONE, false, false, {}, 0},
        {"id 255", {{0, 0}, {20, 20}}, 255, false, false, {}, 0},
    };
    for (const auto& c : cases) {
        Drawing d;
        d.icon(c.id, c.rect, kOpaque);
        EXPECT_EQ(d.result, c.result) << c.name;
        const auto shapes = d.shapes();
        EXPECT_EQ(!shapes.empty(), c.draws) << c.name;
        // Nothing was logged for these cases, so reading the first shape below would go out of
        // range.
        if (!c.draws) continue;
        // Icon 1 starts with its ring: centre (8.6, 8.6), radius 5.1.
        const auto& ring = std::get<CircleShape>(shapes[0]);
        EXPECT_NEAR(ring.radius, 5.1F * c.unit, 1e-5F) << c.name;
        EXPECT_NEAR(ring.center.y, c.origin.y + 8.6F * c.unit, 1e-5F) << c.name;
        EXPECT_NEAR(ring.center.x, c.origin.x + 8.6F * c.unit, 1e-5F) << c.name;
    }
    // The stroke of a 30 x 18 icon: unit 0.9 × 1.42.
    Drawing d;
    d.icon(1, {{0, 0}, {30, 18}}, kOpaque);
    EXPECT_NEAR(std::get<CircleShape>(d.shapes()[0]).stroke.width, 1.278F, 1e-5F);
    // The centre works out to (13.74, 7.74). The expected value is written with the same float
    // products, because this comparison is exact.
    EXPECT_EQ(std::get<CircleShape>(d.shapes()[0]).center, (Vec2{6 + 8.6F * 0.9F, 8.6F * 0.9F}));
}

}  // namespace
}  // namespace ondrel::ecomp
