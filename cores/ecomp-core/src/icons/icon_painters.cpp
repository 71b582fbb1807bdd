/*
 * Draws an icon by replaying its steps from the static tables. An id selects a range of steps,
 * each step may select a range of points, and run_op passes both to the matching primitive on the
 * canvas. The public painters differ only in the ids they accept, and those ranges cover 0 to 229
 * without gap or overlap. Their result says whether the id was theirs, so that paint_icon can try
 * them in turn and stop at the first true.
 */
#include "icons/icon_painters.hpp"

#include "icons/icon_table.hpp"

namespace ondrel::ecomp {

std::span<const IconOp> icon_ops(IconId icon) {
    // kIconRanges has ICON_NONE elements, so this test keeps the index inside it. Such an id
    // yields an empty span.
    if (icon >= ICON_NONE) return {};
    const auto r = kIconRanges[icon];
    return {kIconOps + r.first, r.count};
}

std::span<const gui::Vec2> icon_op_points(const IconOp& op) {
    return {kIconPoints + op.first_point, op.point_count};
}

namespace {

// Reads two neighbouring values as one point; i may be at most 4, since f holds six floats.
Vec2 at(const IconOp& op, int i) {
    return {op.f[i], op.f[i + 1]};
}

void run_op(const IconOp& op, IconCanvas& canvas) {
    const auto pts = icon_op_points(op);
    switch (op.kind) {
        case IconOpKind::Segment:
            stroke_icon_segment(canvas, op.f[0], op.f[1], op.f[2], op.f[3], op.f[4]);
            break;
        case IconOpKind::Path: {
            // The radius is in grid units, so rounding comes before mapping. stroke_icon_path
            // expects points that are already mapped, unlike stroke_icon_polygon, which maps them
            // itself.
            std::vector<Vec2> rounded = round_icon_corners(pts, false, op.f[0]);
            for (auto& p : rounded) p = canvas.map(p);
            stroke_icon_path(canvas, std::move(rounded));
            break;
        }
        case IconOpKind::Outline:
            stroke_icon_polygon(canvas, pts, op.f[0]);
            break;
        case IconOpKind::Triangle:
            // The count check keeps the three reads in bounds; a step with another number of
            // points draws nothing.
            if (pts.size() == 3) fill_icon_triangle(canvas, {pts[0], pts[1], pts[2]}, op.f[0]);
            break;
        case IconOpKind::Dot:
            paint_icon_dot(canvas, at(op, 0), op.f[2]);
            break;
        case IconOpKind::Ring:
            paint_icon_ring(canvas, at(op, 0), op.f[2]);
            break;
        case IconOpKind::Frame:
            paint_icon_frame(canvas, at(op, 0), at(op, 2), op.f[4],
                             op.flag != 0 ? FrameStroke::Centred : FrameStroke::Inside);
            break;
        case IconOpKind::Block:
            paint_icon_block(canvas, at(op, 0), at(op, 2), op.f[4]);
            break;
        case IconOpKind::Arc:
            // The arc generators return mapped points, so their result goes to the stroke
            // unchanged.
            stroke_icon_path(
                canvas, icon_arc_points(canvas, op.f[0], op.f[1], op.f[2], op.f[3], op.f[4], op.n));
            break;
        case IconOpKind::EllipticArc:
            stroke_icon_path(canvas, icon_ellipse_arc_points(canvas, op.f[0], op.f[1], op.f[2],
                                                             op.f[3], op.f[4], op.f[5], op.n));
            break;
        case IconOpKind::Curve:
            // A cubic curve needs exactly four control points, and any other count skips the step.
            if (pts.size() == 4)
                stroke_icon_path(canvas,
                                 icon_bezier_points(canvas, pts[0], pts[1], pts[2], pts[3], op.n));
            break;
        case IconOpKind::Ellipse:
            paint_icon_ellipse(canvas, op.f[0], op.f[1], op.f[2], op.f[3], op.n);
            break;
        case IconOpKind::Cloud:
            stroke_icon_cloud(op.flag != 0, canvas, op.f[0]);
            break;
    }
}

// The one selection every part painter makes over its range.
bool paint_range(IconId icon, IconCanvas& canvas, IconId first, IconId last) {
    // Both bounds are inclusive. An accepted id returns true even when its list of steps is empty.
    if (icon < first || icon > last) return false;
    for (const auto& op : icon_ops(icon)) run_op(op, canvas);
    return true;
}

}  // namespace

bool paint_icons_0_29(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 0, 29);
}
bool paint_icons_30_49(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 30, 49);
}
bool paint_icons_50_73(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 50, 73);
}
bool paint_icons_74_99(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 74, 99);
}
bool paint_icons_100_130(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 100, 130);
}
bool paint_icons_131_152(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 131, 152);
}
bool paint_icons_153_176(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 153, 176);
}
bool paint_icons_177_194(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 177, 194);
}
bool paint_icons_195_212(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 195, 212);
}
bool paint_icons_213_229(IconId icon, IconCanvas& canvas) {
    return paint_range(icon, canvas, 213, 229);
}

}  // namespace ondrel::ecomp
