/*
 * Fills a rounded rectangle with a vertical gradient as one mesh. It collects heights along the
 * corner arcs and evenly between them, turns each into a left and a right vertex moved in by the
 * arcs, and joins neighbouring pairs with two triangles. The vertices must stay in pairs from top
 * to bottom, since the indices are derived from that order.
 */
#include "ondrel/ecomp/gradient.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ondrel::ecomp {
namespace {

// How far the arc of a corner of radius `r` lies inside the edge, `d` from the
// corner's own edge.
float arc_inset(float r, float d) {
    // By Pythagoras: with `r` 10 and `d` 2 the point is 8 from the arc's centre one way and 6 the
    // other, which leaves an inset of 4.
    if (r <= 0.2F || d >= r) return 0.0F;
    const float off = r - d;
    return std::max(r - std::sqrt(std::max(r * r - off * off, 0.0F)), 0.0F);
}

std::uint8_t channel(std::uint8_t a, std::uint8_t b, float t) {
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0F, 255.0F));
}

}  // namespace

void paint_gradient_rect(gui::Painter& painter, gui::Rect rect, gui::CornerRadius radius,
                         gui::Color32 top, gui::Color32 bottom) {
    using namespace gui;
    const float w = rect.width();
    const float h = rect.height();
    // Written as negations so that a NaN size is turned away too.
    if (!(w > 0.5F) || !(h > 0.5F)) return;
    if (top == bottom) {
        painter.rect_filled(rect, radius, top);
        return;
    }
    // Half the shorter side at most, so that two corners on one side cannot overlap.
    const float bound = std::max(std::min(w, h) * 0.5F, 0.0F);
    const float nw = std::min(static_cast<float>(radius.nw), bound);
    const float ne = std::min(static_cast<float>(radius.ne), bound);
    const float sw = std::min(static_cast<float>(radius.sw), bound);
    const float se = std::min(static_cast<float>(radius.se), bound);
    const float rt = std::max(nw, ne);
    const float rb = std::max(sw, se);
    const float y0 = rect.min.y;
    const float y1 = rect.max.y;
    // Eight steps make a quarter circle; equal angles crowd the rows where the arc bends away
    // fastest.
    constexpr float step = std::numbers::pi_v<float> / 16.0F;

    std::vector<float> rows;
    rows.reserve(49);
    if (rt > 0.5F) {
        for (int i = 0; i <= 8; ++i)
            rows.push_back(y0 + (1.0F - std::cos(static_cast<float>(i) * step)) * rt);
    } else {
        rows.push_back(y0);
    }
    const float band_top = y0 + rt;
    const float band_bottom = y1 - rb;
    if (band_bottom - band_top > 1.0F) {
        // Colour runs straight between vertices, so the eased curve needs these inner rows to look
        // smooth.
        for (int k = 1; k <= 31; ++k)
            rows.push_back(band_top + (band_bottom - band_top) * static_cast<float>(k) / 32.0F);
    }
    if (rb > 0.5F) {
        for (int i = 0; i <= 8; ++i)
            rows.push_back(y1 - (1.0F + std::sin(-static_cast<float>(i) * step)) * rb);
    } else {
        rows.push_back(y1);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<Vertex> vertices;
    vertices.reserve(rows.size() * 2);
    float last = -INFINITY;
    const float cx = rect.center().x;
    for (const float y : rows) {
        // Drops rows that coincide, as where two arcs meet with no band between them; sorting
        // makes one comparison enough.
        if (y - last < 0.05F) continue;
        last = y;
        const float left_inset = std::max(arc_inset(nw, y - y0), arc_inset(sw, y1 - y));
        const float right_inset = std::max(arc_inset(ne, y - y0), arc_inset(se, y1 - y));
        const float lx = std::min(rect.min.x + left_inset, cx);
        const float rx = std::max(rect.max.x - right_inset, lx);
        float t = std::clamp((y - y0) / h, 0.0F, 1.0F);
        // Eases both ends: a quarter of the way down, the mix is about 0.16.
        t = t * t * (3.0F - 2.0F * t);
        const Color32 c{channel(top.r, bottom.r, t), channel(top.g, bottom.g, t),
                        channel(top.b, bottom.b, t), channel(top.a, bottom.a, t)};
        vertices.push_back({{lx, y}, {}, c});
        vertices.push_back({{rx, y}, {}, c});
    }
    std::vector<std::uint32_t> indices;
    const auto n_rows = static_cast<std::uint32_t>(vertices.size() / 2);
    for (std::uint32_t k = 0; k + 1 < n_rows; ++k) {
        const std::uint32_t a = 2 * k;
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    painter.mesh(vertices, indices);
}

}  // namespace ondrel::ecomp
