/*
 * Checks the shapes that a vertical gradient rectangle leaves in the shape log: nothing, a plain
 * rectangle, or a mesh made of horizontal rows. Each test draws one rectangle in a fresh harness
 * through a helper that copies the log out, then compares counts, positions and colours. Each mesh
 * row has a left and a right vertex, so row r sits at indices 2r and 2r + 1, which is how the
 * tests pick out rows.
 */
#include "ondrel/ecomp/gradient.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using gui::CornerRadius;
using gui::Rect;
using gui::testing::Harness;

// Holds copies, because the harness that owns the log is gone once `paint` returns. The vertex and
// index lists stay empty when no mesh was drawn.
struct Painted {
    std::vector<std::string> lines;
    std::vector<gui::Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

Painted paint(Rect rect, CornerRadius radius, Color32 top, Color32 bottom) {
    Harness h;
    h.frame([&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        paint_gradient_rect(p, rect, radius, top, bottom);
    });
    Painted out;
    const auto& log = h.ctx.shape_log();
    out.lines = log.describe();
    for (const auto& layer : log.layers()) {
        for (const auto& s : layer.shapes) {
            if (const auto* m = std::get_if<gui::MeshShape>(&s.shape)) {
                const auto v = log.vertices(m->vertices);
                const auto i = log.indices(m->indices);
                // `assign` replaces the earlier contents, so these lists describe the last mesh in
                // the log.
                out.vertices.assign(v.begin(), v.end());
                out.indices.assign(i.begin(), i.end());
            }
        }
    }
    return out;
}

// The two colours differ in every channel, alpha included, so a channel left out of the blend
// shows up. Being premultiplied, no channel exceeds its alpha.
const Color32 kTop = Color32::from_rgba_premultiplied(200, 100, 0, 200);
const Color32 kBottom = Color32::from_rgba_premultiplied(0, 50, 100, 100);

TEST(Gradient, NothingForThinStripsAndAPlainRectForEqualColours) {
    EXPECT_TRUE(paint({{0, 0}, {100, 0.4F}}, CornerRadius::same(4), kTop, kBottom).lines.empty());
    EXPECT_TRUE(paint({{0, 0}, {0.5F, 40}}, CornerRadius::same(4), kTop, kBottom).lines.empty());
    EXPECT_EQ(paint({{0, 0}, {100, 40}}, CornerRadius::same(5), kTop, kTop).lines,
              std::vector<std::string>{
                  "rect (0,0)-(100,40) r=[5,5,5,5] fill=#c86400c8 stroke=none inside"});
}

TEST(Gradient, SquareCornersGiveThirtyThreeRows) {
    // 33 rows of two vertices make 66, and the 32 bands between them take two triangles each: 32 x
    // 6 = 192 indices.
    const Painted p = paint({{0, 0}, {100, 40}}, CornerRadius{}, kTop, kBottom);
    ASSERT_EQ(p.lines.size(), 1U);
    EXPECT_EQ(p.lines[0], "mesh vertices=66 indices=192 texture=0");
    // A band between rows r and r + 1 is the triangles (2r, 2r+1, 2r+3) and (2r, 2r+3, 2r+2); the
    // second band is the first shifted by 2.
    EXPECT_EQ((std::vector<std::uint32_t>(p.indices.begin(), p.indices.begin() + 12)),
              (std::vector<std::uint32_t>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
    // Rows: top, 31 inner ones 1/32 of the height apart, bottom.
    EXPECT_EQ(p.vertices[0].pos, (gui::Vec2{0, 0}));
    EXPECT_EQ(p.vertices[1].pos, (gui::Vec2{100, 0}));
    EXPECT_EQ(p.vertices[2].pos, (gui::Vec2{0, 1.25F}));
    EXPECT_EQ(p.vertices[65].pos, (gui::Vec2{100, 40}));
    EXPECT_EQ(p.vertices[0].color, kTop);
    EXPECT_EQ(p.vertices[65].color, kBottom);
    // The middle row (y = 20): smoothstep(0.5) = 0.5, rounded halves away from zero.
    EXPECT_EQ(p.vertices[32].pos.y, 20.0F);
    // Each channel is the mean of the two ends, for example red (200 + 0) / 2 and alpha (200 +
    // 100) / 2.
    EXPECT_EQ(p.vertices[32].color, Color32::from_rgba_premultiplied(100, 75, 50, 150));
}

TEST(Gradient, PillWithoutInnerRowsAndRadiiBoundedByHalfTheHeight) {
    const Painted p = paint({{0, 0}, {100, 20}}, CornerRadius::same(255), kTop, kBottom);
    // Nine rows per band, the shared middle row once: 17 rows.
    EXPECT_EQ(p.lines[0], "mesh vertices=34 indices=96 texture=0");
    // The radius of 255 is cut to 20 / 2 = 10, so the top row runs from 10 to 90 and row 8, at y =
    // 10, spans the full width.
    EXPECT_EQ(p.vertices[0].pos, (gui::Vec2{10, 0}));
    EXPECT_EQ(p.vertices[1].pos, (gui::Vec2{90, 0}));
    EXPECT_EQ(p.vertices[16].pos, (gui::Vec2{0, 10}));
    EXPECT_EQ(p.vertices[17].pos, (gui::Vec2{100, 10}));
    EXPECT_EQ(p.vertices[33].pos, (gui::Vec2{90, 20}));
}

TEST(Gradient, MixedCornersRoundOnlyWhereAsked) {
    // Rounded top, square bottom: nine top rows, 31 inner rows, one bottom row.
    const Painted p = paint({{0, 0}, {100, 40}}, CornerRadius{8, 8, 0, 0}, kTop, kBottom);
    // 9 + 31 + 1 = 41 rows give 82 vertices and 40 x 6 = 240 indices. Vertex 80 is the left end of
    // the last row, which a square corner leaves at x = 0.
    EXPECT_EQ(p.lines[0], "mesh vertices=82 indices=240 texture=0");
    EXPECT_EQ(p.vertices[0].pos, (gui::Vec2{8, 0}));
    EXPECT_EQ(p.vertices[80].pos, (gui::Vec2{0, 40}));
}

}  // namespace
}  // namespace ondrel::ecomp
