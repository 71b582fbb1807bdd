#pragma once

#include <array>
#include <span>
#include <vector>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/painter.hpp"

namespace ondrel::ecomp {

using gui::Vec2;

// What one paint_icon call draws on: the grid mapped into points.
struct IconCanvas {
    gui::Painter& painter;
    Vec2 origin;
    gui::Stroke stroke;
    float unit = 0.0F;
    gui::Color32 fill;

    [[nodiscard]] Vec2 map(Vec2 grid) const { return origin + grid * unit; }
};

// Grid points in, grid points out; radius in grid units.
[[nodiscard]] std::vector<Vec2> round_icon_corners(std::span<const Vec2> points, bool closed,
                                                   float radius);
void stroke_icon_polygon(IconCanvas& canvas, std::span<const Vec2> points, float radius);
void fill_icon_triangle(IconCanvas& canvas, const std::array<Vec2, 3>& points, float radius);
// Points already mapped to the canvas.
void stroke_icon_path(IconCanvas& canvas, std::vector<Vec2>&& points);
void stroke_icon_segment(IconCanvas& canvas, float x1, float y1, float x2, float y2, float width);
void stroke_icon_cloud(bool open, IconCanvas& canvas, float y);

// Generators: mapped points.
[[nodiscard]] std::vector<Vec2> icon_arc_points(const IconCanvas& canvas, float cx, float cy,
                                                float r, float start, float end, int n);
[[nodiscard]] std::vector<Vec2> icon_ellipse_arc_points(const IconCanvas& canvas, float cx,
                                                        float cy, float rx, float ry, float start,
                                                        float end, int n);
[[nodiscard]] std::vector<Vec2> icon_bezier_points(const IconCanvas& canvas, Vec2 p0, Vec2 p1,
                                                   Vec2 p2, Vec2 p3, int n);
[[nodiscard]] std::vector<Vec2> icon_ellipse_points(const IconCanvas& canvas, float cx, float cy,
                                                    float rx, float ry, int n);

// The direct shapes.
void paint_icon_dot(IconCanvas& canvas, Vec2 centre, float r);
void paint_icon_ring(IconCanvas& canvas, Vec2 centre, float r);
enum class FrameStroke : std::uint8_t { Inside, Centred };
void paint_icon_frame(IconCanvas& canvas, Vec2 min, Vec2 max, float k, FrameStroke stroke);
void paint_icon_block(IconCanvas& canvas, Vec2 min, Vec2 max, float k);
// A closed, unrounded path through the points of icon_ellipse_points.
void paint_icon_ellipse(IconCanvas& canvas, float cx, float cy, float rx, float ry, int n);

// Whole-point corner radius of a frame: round(k × unit), clamped to 0…127.
[[nodiscard]] std::uint8_t icon_frame_radius(float k, float unit);

}  // namespace ondrel::ecomp
