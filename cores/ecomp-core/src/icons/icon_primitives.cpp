/*
 * Turns icon shapes given in grid units into calls on the canvas's painter. Corner rounding works
 * on grid points, the result is mapped into points, and the painter then gets a path, circle or
 * rectangle. Outlines use the canvas stroke, while solid shapes use its fill colour. The point
 * generators map as they go, so their output must not be mapped again.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "icons/icon_canvas.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The stroke outlines use: nothing at all when it could not be seen anyway.
gui::Stroke outline_stroke(const IconCanvas& canvas) {
    const auto& s = canvas.stroke;
    if (s.width <= 0.0F || s.color == gui::Color32::transparent()) return {};
    return s;
}

std::vector<Vec2> mapped(const IconCanvas& canvas, std::span<const Vec2> grid) {
    std::vector<Vec2> out;
    out.reserve(grid.size());
    for (const auto p : grid) out.push_back(canvas.map(p));
    return out;
}

// The rounded replacement of corner C between neighbours A and B, or nothing
// when the corner stays sharp.
bool round_corner(Vec2 a_pt, Vec2 c, Vec2 b_pt, float radius, std::vector<Vec2>& out) {
    // Works with the two edges as vectors from C. For a right angle with edges of 10 and radius 1,
    // half is 45 degrees, t and rho are 1, and the arc's centre lies about 1.41 from C on the
    // bisector.
    const Vec2 a = a_pt - c;
    const Vec2 b = b_pt - c;
    const float la = a.length();
    const float lb = b.length();
    // A neighbour that coincides with C gives no direction, and the divisions below would blow up.
    if (la < 0.0001F || lb < 0.0001F) return false;
    const Vec2 ua = a * (1.0F / la);
    const Vec2 ub = b * (1.0F / lb);
    // Rounding errors can push the product slightly past 1, where acos returns NaN.
    const float d = std::clamp(dot(ua, ub), -1.0F, 1.0F);
    // Skips corners within about 5 degrees of a straight line or of a full fold back.
    if (std::fabs(d) > 0.996F) return false;
    const float half = std::acos(d) / 2.0F;
    const float tan_half = std::tan(half);
    const float sin_half = std::sin(half);
    if (std::fabs(tan_half) < 0.0001F || std::fabs(sin_half) < 0.0001F) return false;
    // t is the distance from C to where the arc touches each edge. Capping it at 0.45 of an edge
    // leaves room for the corner at the other end, as two arcs use at most 0.9 of it. With edges
    // 10 and 2, a right angle and radius 1, t becomes 0.9 and the radius shrinks to 0.9 too.
    const float t = std::min({radius / tan_half, 0.45F * la, 0.45F * lb});
    const float rho = t * tan_half;
    if (rho < 0.03F) return false;
    const Vec2 m = ua + ub;
    const float lm = m.length();
    if (lm < 0.0001F) return false;
    const Vec2 o = c + m * (1.0F / lm) * (rho / sin_half);
    const Vec2 t1 = c + ua * t;
    const Vec2 t2 = c + ub * t;
    const float a1 = std::atan2(t1.y - o.y, t1.x - o.x);
    const float a2 = std::atan2(t2.y - o.y, t2.x - o.x);
    // The raw difference can go the long way round. From 3.0 to -3.0 it is -6.0, which the loops
    // turn into about 0.28, the short arc.
    float sweep = a2 - a1;
    while (sweep > pi) sweep -= 2.0F * pi;
    while (sweep < -pi) sweep += 2.0F * pi;
    // Six points, including both touching points, replace the corner in path order from A's side
    // to B's.
    for (int k = 0; k <= 5; ++k) {
        const float angle = a1 + sweep * static_cast<float>(k) / 5.0F;
        out.push_back(o + Vec2{std::cos(angle), std::sin(angle)} * rho);
    }
    return true;
}

}  // namespace

std::vector<Vec2> round_icon_corners(std::span<const Vec2> points, bool closed, float radius) {
    const std::size_t n = points.size();
    // The negated comparison also catches a NaN radius. Fewer than three points have no corner to
    // round, so the input comes back unchanged.
    if (n < 3 || !(radius > 0.02F)) return {points.begin(), points.end()};
    std::vector<Vec2> out;
    out.reserve(n * 5);
    for (std::size_t j = 0; j < n; ++j) {
        const Vec2 c = points[j];
        // The two ends of an open path have one neighbour each and stay where they are.
        if (!closed && (j == 0 || j == n - 1)) {
            out.push_back(c);
            continue;
        }
        // The modulo wraps the neighbours of a closed shape, and adding n first keeps the unsigned
        // index from going below zero. A false result means round_corner has added nothing, so the
        // sharp corner is kept.
        if (!round_corner(points[(j + n - 1) % n], c, points[(j + 1) % n], radius, out))
            out.push_back(c);
    }
    return out;
}

void stroke_icon_polygon(IconCanvas& canvas, std::span<const Vec2> points, float radius) {
    const auto rounded = round_icon_corners(points, true, radius);
    if (rounded.size() < 3) return;
    const auto pts = mapped(canvas, rounded);
    canvas.painter.path(pts, true, gui::Color32::transparent(), outline_stroke(canvas));
}

void fill_icon_triangle(IconCanvas& canvas, const std::array<Vec2, 3>& points, float radius) {
    const auto rounded = round_icon_corners(points, true, radius);
    if (rounded.size() < 3) return;
    const auto pts = mapped(canvas, rounded);
    canvas.painter.path(pts, true, canvas.fill, {});
}

void stroke_icon_path(IconCanvas& canvas, std::vector<Vec2>&& points) {
    const std::vector<Vec2> pts = std::move(points);
    if (pts.size() < 2) return;
    canvas.painter.path(pts, false, gui::Color32::transparent(), outline_stroke(canvas));
    // The circles give the line round ends. They overlap it, which would show as darker spots in a
    // translucent colour, so only an opaque fill gets them.
    if (canvas.fill.a == 255) {
        const float cap = canvas.stroke.width / 2.0F;
        canvas.painter.circle(pts.front(), cap, canvas.fill, {});
        canvas.painter.circle(pts.back(), cap, canvas.fill, {});
    }
}

void stroke_icon_segment(IconCanvas& canvas, float x1, float y1, float x2, float y2, float width) {
    // The half width is at least 0.45 points, so small icons keep visible lines: width 1.4 at unit
    // 0.5 gives 0.35 and is raised to 0.45.
    const float hw = std::max(width * 0.5F * canvas.unit, 0.45F);
    const Vec2 p1 = canvas.map({x1, y1});
    const Vec2 p2 = canvas.map({x2, y2});
    // Without length there is no direction to build a capsule on, so a dot stands in for the line.
    if ((p2 - p1).length() < 0.001F) {
        canvas.painter.circle(p1, hw, canvas.fill, {});
        return;
    }
    const float theta = std::atan2(p2.y - p1.y, p2.x - p1.x);
    // Slots 0 to 6 hold the half circle around p2 and slots 7 to 13 the one around p1. Both turn
    // the same way, so the closed path runs once round the segment without crossing itself.
    std::array<Vec2, 14> capsule;
    for (int k = 0; k <= 6; ++k) {
        const float step = static_cast<float>(k) * pi / 6.0F;
        const float a2 = theta - pi / 2.0F + step;
        const float a1 = theta + pi / 2.0F + step;
        capsule[static_cast<std::size_t>(k)] = p2 + Vec2{std::cos(a2), std::sin(a2)} * hw;
        capsule[static_cast<std::size_t>(k + 7)] = p1 + Vec2{std::cos(a1), std::sin(a1)} * hw;
    }
    canvas.painter.path(capsule, true, canvas.fill, {});
}

void stroke_icon_cloud(bool open, IconCanvas& canvas, float y) {
    std::vector<Vec2> pts;
    pts.reserve(39);
    if (open) pts.push_back({6.6F, y + 3.2F});
    // Adds one arc of the cloud's outline in grid units. The second and third arcs begin at step
    // 1, because their step 0 falls practically on the point that ended the arc before.
    auto lobe = [&](Vec2 c, float r, float start, float span, int steps, int first) {
        for (int k = first; k <= steps; ++k) {
            const float a = start + static_cast<float>(k) / static_cast<float>(steps) * span;
            pts.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
        }
    };
    lobe({5.8F, y}, 3.2F, pi / 2.0F, 3.2170033F, 11, 0);
    lobe({10.3F, y - 2.6F}, 4.3F, 3.2795F, 3.0036855F, 14, 1);
    lobe({14.5F, y + 0.3F}, 2.9F, -1.5363F, 3.1070962F, 11, 1);
    // The closing edge of the polygon forms the flat base at y + 3.2. The open form starts at x
    // 6.6 and ends at 13.4 instead, leaving a gap in that base.
    if (!open) {
        stroke_icon_polygon(canvas, pts, 0.35F);
        return;
    }
    pts.push_back({13.4F, y + 3.2F});
    stroke_icon_path(canvas, mapped(canvas, round_icon_corners(pts, false, 0.35F)));
}

std::vector<Vec2> icon_arc_points(const IconCanvas& canvas, float cx, float cy, float r,
                                  float start, float end, int n) {
    return icon_ellipse_arc_points(canvas, cx, cy, r, r, start, end, n);
}

std::vector<Vec2> icon_ellipse_arc_points(const IconCanvas& canvas, float cx, float cy, float rx,
                                          float ry, float start, float end, int n) {
    std::vector<Vec2> out;
    // Also prevents a division by zero below. A positive n gives n + 1 points, with both end
    // angles included.
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        const float a = f * end + (1.0F - f) * start;
        out.push_back(canvas.map({cx + rx * std::cos(a), cy + ry * std::sin(a)}));
    }
    return out;
}

std::vector<Vec2> icon_bezier_points(const IconCanvas& canvas, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3,
                                     int n) {
    std::vector<Vec2> out;
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0F - t;
        // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The curve
        // starts at p0 and ends at p3.
        const Vec2 p =
            p0 * (u * u * u) + p1 * (3.0F * u * u * t) + p2 * (3.0F * u * t * t) + p3 * (t * t * t);
        out.push_back(canvas.map(p));
    }
    return out;
}

std::vector<Vec2> icon_ellipse_points(const IconCanvas& canvas, float cx, float cy, float rx,
                                      float ry, int n) {
    std::vector<Vec2> out;
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n));
    // Stops before n because the path is closed, and a point at the full turn would repeat the
    // first. With n = 4 the angles are 0, 90, 180 and 270 degrees.
    for (int i = 0; i < n; ++i) {
        const float a = 2.0F * pi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(canvas.map({cx + rx * std::cos(a), cy + ry * std::sin(a)}));
    }
    return out;
}

void paint_icon_dot(IconCanvas& canvas, Vec2 centre, float r) {
    canvas.painter.circle(canvas.map(centre), std::max(r * canvas.unit, 0.75F), canvas.fill, {});
}

void paint_icon_ring(IconCanvas& canvas, Vec2 centre, float r) {
    canvas.painter.circle(canvas.map(centre), r * canvas.unit, gui::Color32::transparent(),
                          outline_stroke(canvas));
}

std::uint8_t icon_frame_radius(float k, float unit) {
    const float r = std::round(k * unit);
    // Catches zero, negative and NaN values before the conversion to an integer, which is
    // undefined for NaN. A k of 2.5 at unit 1.5 gives 3.75 and so a radius of 4.
    if (!(r > 0.0F)) return 0;
    return static_cast<std::uint8_t>(std::min(r, 127.0F));
}

void paint_icon_frame(IconCanvas& canvas, Vec2 min, Vec2 max, float k, FrameStroke stroke) {
    canvas.painter.rect(
        {canvas.map(min), canvas.map(max)},
        gui::CornerRadius::same(icon_frame_radius(k, canvas.unit)), gui::Color32::transparent(),
        outline_stroke(canvas),
        stroke == FrameStroke::Inside ? gui::StrokeKind::Inside : gui::StrokeKind::Middle);
}

void paint_icon_block(IconCanvas& canvas, Vec2 min, Vec2 max, float k) {
    canvas.painter.rect({canvas.map(min), canvas.map(max)},
                        gui::CornerRadius::same(icon_frame_radius(k, canvas.unit)), canvas.fill, {},
                        gui::StrokeKind::Inside);
}

void paint_icon_ellipse(IconCanvas& canvas, float cx, float cy, float rx, float ry, int n) {
    const auto pts = icon_ellipse_points(canvas, cx, cy, rx, ry, n);
    if (pts.size() < 3) return;
    canvas.painter.path(pts, true, gui::Color32::transparent(), outline_stroke(canvas));
}

}  // namespace ondrel::ecomp
