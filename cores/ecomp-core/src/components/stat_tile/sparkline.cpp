/*
 * Paints a small line chart with a faded fill below it and a dot on the latest value.
 * paint_sparkline finds the range of the finite values, maps them into the inset rectangle and
 * cuts the series at each non-finite value. Each unbroken run goes to paint_segment, which draws
 * the fill first and the line over it.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/stat_tile.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kInsetX = 1.5F;
constexpr float kInsetY = 2.5F;
constexpr float kFlat = 0.00001F;

// Needed besides the size checks, since comparisons with NaN are false and a NaN width would pass
// them.
bool finite_rect(gui::Rect r) {
    return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) &&
           std::isfinite(r.max.y);
}

void paint_segment(gui::Painter& painter, const std::vector<gui::Vec2>& points, float baseline,
                   gui::Color32 colour, bool dark) {
    if (points.size() < 2) return;
    const gui::Color32 upper = linear_fade(colour, dark ? 0.16F : 0.11F);
    const gui::Color32 lower = linear_fade(colour, 0.01F);
    std::vector<gui::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve((points.size() - 1) * 4);
    indices.reserve((points.size() - 1) * 6);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const gui::Vec2 a = points[i];
        const gui::Vec2 b = points[i + 1];
        // Taken before the four pushes, so the indices 0, 1, 2 and 0, 2, 3 address this quad's own
        // corners as two triangles.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({a, {}, upper});
        vertices.push_back({b, {}, upper});
        vertices.push_back({{b.x, baseline}, {}, lower});
        vertices.push_back({{a.x, baseline}, {}, lower});
        for (const std::uint32_t k : {0U, 1U, 2U, 0U, 2U, 3U}) indices.push_back(base + k);
    }
    painter.mesh(vertices, indices);
    painter.path(points, false, gui::Color32::transparent(),
                 gui::Stroke{colour.a == 0 ? 0.0F : 1.5F, colour});
}

}  // namespace

void paint_sparkline(gui::Painter& painter, gui::Rect rect, std::span<const float> values,
                     gui::Color32 colour, bool dark) {
    if (values.size() < 2 || !finite_rect(rect) || rect.width() <= 2.0F || rect.height() <= 2.0F) {
        return;
    }
    float lo = 0.0F;
    float hi = 0.0F;
    bool any = false;
    for (const float v : values) {
        if (!std::isfinite(v)) continue;
        // The first finite value seeds both limits; starting from 0 would stretch the range of a
        // series such as 90 to 100.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any) return;
    const float top = rect.min.y + kInsetY;
    const float baseline = rect.max.y - kInsetY;
    const float plot = baseline - top;
    // Spacing counts all values, including non-finite ones, so a gap keeps its width. A width of
    // 103 with five values gives (103 - 3) / 4 = 25.
    const float step = (rect.width() - 2.0F * kInsetX) / static_cast<float>(values.size() - 1);
    const float range = hi - lo;
    const auto y_of = [&](float v) {
        // A flat series has no usable range to divide by and is drawn at mid-height.
        if (range < kFlat) return (top + baseline) * 0.5F;
        if (!std::isfinite(range)) {
            // The float range overflowed; double holds it.
            const double ratio = (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
            return static_cast<float>(baseline - ratio * plot);
        }
        return baseline - std::clamp((v - lo) / std::max(range, kFlat), 0.0F, 1.0F) * plot;
    };
    std::vector<gui::Vec2> segment;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) {
            paint_segment(painter, segment, baseline, colour, dark);
            segment.clear();
            continue;
        }
        segment.push_back({rect.min.x + kInsetX + static_cast<float>(i) * step, y_of(v)});
    }
    paint_segment(painter, segment, baseline, colour, dark);
    // When the last value is non-finite the run was just cleared, so no dot appears. A lone final
    // value gets a dot but no line.
    if (!segment.empty()) painter.circle(segment.back(), 2.4F, colour, gui::Stroke{});
}

}  // namespace ondrel::ecomp
