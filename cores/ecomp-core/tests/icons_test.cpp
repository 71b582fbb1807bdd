/*
 * Checks the icons from two sides: what they put down when painted, and what their tables hold.
 * The painting tests run a fresh Drawing for each case and inspect its shape log, so shapes from
 * one icon cannot hide a gap in another. The table tests read icon_ops and icon_op_points
 * directly, without a frame. Expected positions are on a 20-unit grid, with y growing downwards.
 */
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icon_test_support.hpp"
#include "icons/icon_painters.hpp"
#include "icons/icon_table.hpp"

namespace ondrel::ecomp {
namespace {

using gui::CircleShape;
using gui::PathShape;
using gui::Rect;
using gui::RectShape;
using testing::Drawing;
using testing::kOpaque;

// At this size one grid unit is one point, so drawn positions can be compared directly with table
// coordinates.
constexpr Rect kTwenty{{0, 0}, {20, 20}};

// The tolerance applies to each axis separately, not to the distance between the points.
void expect_near(Vec2 got, Vec2 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST(Icons, EveryIdDrawsAndReportsTrue) {
    for (int id = 0; id < ICON_NONE; ++id) {
        Drawing d;
        d.icon(static_cast<IconId>(id), kTwenty, kOpaque);
        EXPECT_TRUE(d.result) << id;
        EXPECT_FALSE(d.shapes().empty()) << id;
    }
}

TEST(Icons, EachPartPainterKeepsToItsRange) {
    struct Part {
        bool (*paint)(IconId, IconCanvas&);
        int first;
        int last;
    };
    // The ranges follow on from each other without gaps. When a painter gains or loses an id, both
    // its own row and its neighbour's must change.
    const Part parts[] = {
        {paint_icons_0_29, 0, 29},       {paint_icons_30_49, 30, 49},
        {paint_icons_50_73, 50, 73},     {paint_icons_74_99, 74, 99},
        {paint_icons_100_130, 100, 130}, {paint_icons_131_152, 131, 152},
        {paint_icons_153_176, 153, 176}, {paint_icons_177_194, 177, 194},
        {paint_icons_195_212, 195, 212}, {paint_icons_213_229, 213, 229},
    };
    for (const auto& part : parts) {
        // Tries both ends of the range and the id just beyond each. For 30 to 49 that is 29, 30,
        // 49 and 50, where the outer two must return false and draw nothing.
        for (const int id : {part.first - 1, part.first, part.last, part.last + 1}) {
            if (id < 0) continue;
            const bool inside = id >= part.first && id <= part.last;
            Drawing d;
            // Starts as the wrong answer, so the test fails if the callback never runs.
            bool result = !inside;
            d.canvas(1.0F, kOpaque,
                     [&](IconCanvas& cv) { result = part.paint(static_cast<IconId>(id), cv); });
            EXPECT_EQ(result, inside) << part.first << "-" << part.last << " given " << id;
            EXPECT_EQ(d.shapes().empty(), !inside)
                << part.first << "-" << part.last << " given " << id;
        }
    }
}

// A mistyped coordinate (71.6 for 7.16) lands far outside the icon square.
TEST(Icons, EveryShapeStaysInsideTheSquareAtTwentyPoints) {
    // Leaves a margin of one normal stroke width, so positions from -1.42 to 21.42 pass on both
    // axes.
    const Rect allowed = kTwenty.expand(1.42F);
    for (int id = 0; id < ICON_NONE; ++id) {
        Drawing d;
        d.icon(static_cast<IconId>(id), kTwenty, kOpaque);
        int index = 0;
        for (const auto& shape : d.shapes()) {
            const std::string where = std::to_string(id) + " shape " + std::to_string(index++);
            if (const auto* p = std::get_if<PathShape>(&shape)) {
                // Only the path's points are tested; its stroke width is not added, unlike for
                // circles.
                for (const auto pt : d.points(*p)) EXPECT_TRUE(allowed.contains(pt)) << where;
            } else if (const auto* c = std::get_if<CircleShape>(&shape)) {
                // Half the stroke lies outside the radius: radius 7 with a 1.42 stroke reaches
                // 7.71 from the centre.
                const float r = c->radius + c->stroke.width / 2;
                EXPECT_TRUE(allowed.contains(c->center - Vec2{r, r})) << where;
                EXPECT_TRUE(allowed.contains(c->center + Vec2{r, r})) << where;
                EXPECT_GT(c->radius, 0.0F) << where;
            } else if (const auto* r = std::get_if<RectShape>(&shape)) {
                EXPECT_TRUE(allowed.contains(r->rect.min)) << where;
                EXPECT_TRUE(allowed.contains(r->rect.max)) << where;
                EXPECT_TRUE(r->rect.is_positive()) << where;
            } else {
                // A new kind of shape needs its own bounds check above before icons may use it.
                ADD_FAILURE() << where << ": icons draw only paths, circles and rectangles";
            }
        }
    }
}

TEST(Icons, ComputedPointsMatchTheQuotedValues) {
    constexpr float tol = 0.0015F;
    // 135: a 32-point eye that closes from (2.96, 11.09) back to (2.2, 10).
    {
        const auto ops = icon_ops(135);
        ASSERT_EQ(ops.size(), 2U);
        const auto pts = icon_op_points(ops[0]);
        ASSERT_EQ(pts.size(), 32U);
        expect_near(pts[0], {2.2F, 10}, tol, "135 first");
        expect_near(pts[16], {17.8F, 10}, tol, "135 lower curve start");
        // This point is quoted to two decimals, so it gets a wider tolerance than the others.
        expect_near(pts[31], {2.96F, 11.09F}, 0.005F, "135 closing point");
    }
    // 176: one hook and two copies turned about (10, 11.1).
    {
        const auto ops = icon_ops(176);
        ASSERT_EQ(ops.size(), 3U);
        struct Ends {
            Vec2 first;
            Vec2 last;
        };
        // The copies are turned by 120 and 240 degrees. The hook's end lies (2.73, 0.92) from the
        // centre; a turn of 120 degrees makes that (-2.162, 1.904), which gives (7.838, 13.004).
        const Ends ends[] = {
            {{10 + 2.25F * std::cos(0.28F), 6.1F + 2.25F * std::sin(0.28F)}, {12.73F, 12.02F}},
            {{12.71F, 15.162F}, {7.838F, 13.004F}},
            {{5.127F, 11.416F}, {9.432F, 8.276F}}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ops[i].kind, IconOpKind::Path);
            EXPECT_FLOAT_EQ(ops[i].f[0], 0.15F);
            const auto pts = icon_op_points(ops[i]);
            ASSERT_EQ(pts.size(), 15U);
            expect_near(pts.front(), ends[i].first, 0.006F, "176 start " + std::to_string(i));
            expect_near(pts.back(), ends[i].last, 0.006F, "176 end " + std::to_string(i));
        }
    }
    // 195: the gear's first tooth.
    {
        const auto pts = icon_op_points(icon_ops(195)[0]);
        ASSERT_EQ(pts.size(), 32U);
        // The tooth points right and is symmetric about y = 10: its corners lie 1.163 above and
        // below at the root, and 1.062 at the tip.
        const Vec2 tooth[] = {
            {15.325F, 8.837F}, {17.273F, 8.938F}, {17.273F, 11.062F}, {15.325F, 11.163F}};
        for (std::size_t i = 0; i < 4; ++i)
            expect_near(pts[i], tooth[i], tol, "195 tooth " + std::to_string(i));
    }
    // 127: five dots on the circle, in order.
    {
        const auto ops = icon_ops(127);
        ASSERT_EQ(ops.size(), 7U);
        // The circle has centre (10, 10.2) and radius 4.1, with dots 45 degrees apart. The second
        // is at 10 - 4.1 * 0.7071 = 7.101 and 10.2 - 2.899 = 7.301. They start at op 1, after one
        // other op.
        const Vec2 dots[] = {
            {5.9F, 10.2F}, {7.101F, 7.301F}, {10, 6.1F}, {12.899F, 7.301F}, {14.1F, 10.2F}};
        for (std::size_t i = 0; i < 5; ++i) {
            const auto& op = ops[i + 1];
            EXPECT_EQ(op.kind, IconOpKind::Dot);
            expect_near({op.f[0], op.f[1]}, dots[i], tol, "127 dot " + std::to_string(i));
            EXPECT_FLOAT_EQ(op.f[2], 0.95F);
        }
    }
    // 151 and 200: eight rays, pointing right first, then clockwise on screen.
    {
        struct Ray {
            IconId icon;
            std::size_t first_op;
            Vec2 a0, b0;
        };
        for (const Ray ray :
             {Ray{151, 0, {14, 10}, {17.2F, 10}}, Ray{200, 1, {15.4F, 10}, {17.4F, 10}}}) {
            const auto ops = icon_ops(ray.icon);
            // The rays must be the last eight ops, so an op added after them fails here.
            ASSERT_EQ(ops.size(), ray.first_op + 8);
            const auto& first = ops[ray.first_op];
            expect_near({first.f[0], first.f[1]}, ray.a0, tol, "first ray start");
            expect_near({first.f[2], first.f[3]}, ray.b0, tol, "first ray end");
            EXPECT_FLOAT_EQ(first.f[4], 1.42F);
            const auto& second = ops[ray.first_op + 1];
            EXPECT_GT(second.f[1], 10.0F) << "the second ray points down-right";
        }
        const auto& second = icon_ops(151)[1];
        // The second ray is turned by 45 degrees: it starts 4 units out, at 10 + 4 * 0.7071 =
        // 12.828, and ends 7.2 units out, at 15.091.
        expect_near({second.f[0], second.f[1]}, {12.828F, 12.828F}, tol, "151 second start");
        expect_near({second.f[2], second.f[3]}, {15.091F, 15.091F}, tol, "151 second end");
    }
}

TEST(Icons, FlameKeepsItsDoubledPoint) {
    const auto pts = icon_op_points(icon_ops(228)[0]);
    ASSERT_EQ(pts.size(), 39U);
    expect_near(pts[30], {7.7F, 9.6F}, 1e-6F, "first");
    expect_near(pts[31], {7.7F, 9.6F}, 1e-6F, "second");
    // Drawn at 20 points the corner rounding leaves both where they are.
    Drawing d;
    d.icon(228, kTwenty, kOpaque);
    const auto drawn = d.points(std::get<PathShape>(d.shapes()[0]));
    int twins = 0;
    // Counts neighbours that are exactly equal at x = 7.7. Exactly one pair must survive: none
    // means the doubled point was merged, more means another repeat was added.
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        if (drawn[i] == drawn[i - 1] && std::fabs(drawn[i].x - 7.7F) < 1e-5F) ++twins;
    }
    EXPECT_EQ(twins, 1);
}

TEST(Icons, SegmentWidthsAndCentredFramesAreWhereTheTablesSay) {
    std::map<int, float> wide;
    std::set<int> centred_low;
    for (int id = 0; id < ICON_NONE; ++id) {
        for (const auto& op : icon_ops(static_cast<IconId>(id))) {
            // For a segment, f[0] to f[3] are the two ends and f[4] is the width. Only widths
            // other than 1.42 are recorded, and an icon may use just one such width.
            if (op.kind == IconOpKind::Segment && op.f[4] != 1.42F) {
                EXPECT_TRUE(!wide.contains(id) || wide[id] == op.f[4]) << id;
                wide[id] = op.f[4];
            }
            // Frames with the flag set are gathered only for ids below 100; later icons are not
            // covered by this check.
            if (op.kind == IconOpKind::Frame && op.flag != 0 && id < 100) centred_low.insert(id);
        }
    }
    // The whole map is compared, so a special width on an unlisted icon fails just as a changed
    // one does.
    const std::map<int, float> want = {{41, 1.95F}, {103, 1.75F}, {108, 1.6F}, {109, 1.6F},
                                       {128, 1.8F}, {180, 1.95F}, {212, 1.6F}};
    EXPECT_EQ(wide, want);
    EXPECT_EQ(centred_low, (std::set<int>{59, 65, 68, 69}));
}

TEST(Icons, SizeFloorsAndWholePointCorners) {
    // 107 at 2 points: the dot keeps 0.75, the ring shrinks to 0.72.
    {
        Drawing d;
        // A 2-point square makes the unit 0.1. The ring follows that scale down while the dot
        // stops at its floor, so the dot ends up larger than the ring.
        d.icon(107, {{0, 0}, {2, 2}}, kOpaque);
        const auto shapes = d.shapes();
        ASSERT_EQ(shapes.size(), 2U);
        EXPECT_FLOAT_EQ(std::get<CircleShape>(shapes[0]).radius, 0.75F);
        EXPECT_NEAR(std::get<CircleShape>(shapes[1]).radius, 0.72F, 1e-6F);
    }
    // 18 at 8 points: dots of 0.75, not 0.5.
    {
        Drawing d;
        d.icon(18, {{0, 0}, {8, 8}}, kOpaque);
        // Every shape of this icon must be a circle, since std::get throws on any other kind.
        for (const auto& s : d.shapes()) EXPECT_FLOAT_EQ(std::get<CircleShape>(s).radius, 0.75F);
    }
    // 106's corners and 212's frame and bar across sizes; 153's square stays square.
    struct Case {
        IconId icon;
        float side;
        std::size_t shape;
        std::uint8_t radius;
    };
    // Columns are icon, side, index of the shape in drawing order, and expected radius. For 212,
    // shape 0 is the frame and shape 2 the bar. Icon 153 is tried at 200 points because a small
    // rounding that vanishes at 20 would show at ten times the scale.
    const Case cases[] = {{106, 16, 0, 2}, {106, 10, 0, 1}, {106, 4, 0, 0},  {212, 20, 0, 2},
                          {212, 20, 2, 1}, {212, 10, 0, 1}, {212, 10, 2, 0}, {31, 20, 0, 2},
                          {31, 14, 0, 1},  {153, 200, 0, 0}};
    for (const auto& c : cases) {
        Drawing d;
        d.icon(c.icon, {{0, 0}, {c.side, c.side}}, kOpaque);
        const auto shapes = d.shapes();
        const auto& rect = std::get<RectShape>(shapes.at(c.shape));
        EXPECT_EQ(rect.corner_radius, gui::CornerRadius::same(c.radius))
            << int(c.icon) << " at " << c.side;
    }
}

TEST(Icons, SharedShapesRepeatExactly) {
    // Each call paints into its own Drawing at the same place, size and colour, so equal
    // descriptions mean equal shapes.
    auto described = [](IconId id) {
        Drawing d;
        d.icon(id, kTwenty, kOpaque);
        return d.h.ctx.shape_log().describe();
    };
    // 48 is 47 with the diagonal painted last.
    const auto pin = described(47);
    auto unpin = described(48);
    // The size is checked first, so that removing the last entry drops exactly the one extra
    // shape.
    ASSERT_EQ(unpin.size(), pin.size() + 1);
    unpin.pop_back();
    EXPECT_EQ(unpin, pin);
    // The shields of 145, 146 and 147 share their outline.
    EXPECT_EQ(described(146).front(), described(145).front());
    // Only the first entry is compared, so the outline has to stay the first thing each shield
    // draws.
    EXPECT_EQ(described(147).front(), described(145).front());
    // 207 is the closed cloud alone; 208 and 209 the open one, one unit higher.
    EXPECT_EQ(described(207).size(), 1U);
    // Compares the first shape alone; whatever 208 and 209 draw after the cloud may differ.
    EXPECT_EQ(described(208)[0], described(209)[0]);
}

}  // namespace
}  // namespace ondrel::ecomp
