/*
 * Checks the shapes left behind by a sparkline, by a statistic tile that can contain one, and by
 * the overlay that invites a file drop. The painting tests draw a frame in a ThemedHarness and
 * read the recorded shapes back by type, so they judge geometry, colour and order, not pixels.
 * spark() reduces one sparkline to plain copies for the series test. Order carries meaning: the
 * first rectangle is the tile's frame or the overlay's backdrop, and the tile's last circle is the
 * sparkline's end dot.
 */
#include "ondrel/ecomp/stat_tile.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/drop_overlay.hpp"
#include "ondrel/ecomp/paint.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::ThemedHarness;

// NaN and the infinities are both used as gaps in a series, so a check for NaN alone would not be
// enough.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const gui::Color32 kAccent = gui::Color32::from_rgb(0x4C, 0x8D, 0xFF);

// What one sparkline leaves: its segments as point lists, the meshes'
// vertex counts and the end dot.
struct Spark {
    std::vector<std::vector<gui::Vec2>> lines;
    std::vector<std::size_t> mesh_vertices;
    // Vertices of the first mesh alone, enough to check the area's colours and corners.
    std::vector<gui::Vertex> first_mesh;
    std::vector<gui::CircleShape> dots;
};

// The 103 by 29 rectangle leaves a plot 100 wide and 24 high, which keeps the expected coordinates
// short. The harness ends with this call, so points and vertices are copied out of its log.
Spark spark(std::vector<float> values, bool dark = true) {
    ThemedHarness t;
    t.frame([&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        paint_sparkline(p, gui::Rect::from_min_size({0.0F, 0.0F}, {103.0F, 29.0F}), values, kAccent,
                        dark);
    });
    Spark s;
    const gui::ShapeLog& log = t.h.ctx.shape_log();
    for (const auto& path : t.all<gui::PathShape>()) {
        EXPECT_FALSE(path.closed);
        EXPECT_EQ(path.stroke, (gui::Stroke{1.5F, kAccent}));
        const auto pts = log.points(path.points);
        s.lines.emplace_back(pts.begin(), pts.end());
    }
    for (const auto& mesh : t.all<gui::MeshShape>()) {
        const auto v = log.vertices(mesh.vertices);
        if (s.mesh_vertices.empty()) s.first_mesh.assign(v.begin(), v.end());
        s.mesh_vertices.push_back(v.size());
        // The area is made of quads, one per step between neighbouring points, with 4 vertices and
        // two triangles each. Three points give 2 quads: 8 vertices and 12 indices.
        EXPECT_EQ(log.indices(mesh.indices).size(), v.size() / 4 * 6);
    }
    s.dots = t.all<gui::CircleShape>();
    return s;
}

using Points = std::vector<gui::Vec2>;

// A flat series has no range to scale by and is drawn at mid-height, (2.5 + 26.5) / 2 = 14.5.
// Horizontal places go by index, so three values stand 50 apart.
TEST(Sparkline, ValueSeries) {
    // Plot area: x 1.5..101.5, y 2.5 (max) .. 26.5 (baseline).
    Spark flat = spark({5.0F, 5.0F, 5.0F});
    ASSERT_EQ(flat.lines.size(), 1U);
    EXPECT_EQ(flat.lines[0], (Points{{1.5F, 14.5F}, {51.5F, 14.5F}, {101.5F, 14.5F}}));
    EXPECT_EQ(flat.mesh_vertices, (std::vector<std::size_t>{8}));
    ASSERT_EQ(flat.dots.size(), 1U);
    EXPECT_EQ(flat.dots[0].center, (gui::Vec2{101.5F, 14.5F}));
    EXPECT_EQ(flat.dots[0].radius, 2.4F);
    EXPECT_EQ(flat.dots[0].fill, kAccent);
    // Area colours: 16 % at the points, 1 % at the baseline, in linear light.
    EXPECT_EQ(flat.first_mesh[0].color, linear_fade(kAccent, 0.16F));
    EXPECT_EQ(flat.first_mesh[2].color, linear_fade(kAccent, 0.01F));
    // Vertex 2 is the first quad's corner on the baseline, straight below the second point.
    EXPECT_EQ(flat.first_mesh[2].pos, (gui::Vec2{51.5F, 26.5F}));
    EXPECT_EQ(spark({5.0F, 5.0F}, false).first_mesh[0].color, linear_fade(kAccent, 0.11F));

    // A lone point before the gap draws nothing; the second segment draws.
    const Spark gap = spark({1.0F, kNan, 2.0F, 3.0F});
    ASSERT_EQ(gap.lines.size(), 1U);
    ASSERT_EQ(gap.lines[0].size(), 2U);
    // The lone 1 still counts towards the range of 1 to 3, which puts 2 halfway up and 3 at the
    // top. Without it, 2 would lie on the baseline.
    EXPECT_FLOAT_EQ(gap.lines[0][0].y, 14.5F);
    EXPECT_FLOAT_EQ(gap.lines[0][1].x, 101.5F);
    EXPECT_FLOAT_EQ(gap.lines[0][1].y, 2.5F);
    EXPECT_EQ(gap.mesh_vertices, (std::vector<std::size_t>{4}));
    ASSERT_EQ(gap.dots.size(), 1U);

    // A trailing gap: line and area, no end dot.
    const Spark trailing = spark({1.0F, 2.0F, kInf});
    EXPECT_EQ(trailing.lines.size(), 1U);
    EXPECT_TRUE(trailing.dots.empty());

    // Without a finite value there is no range, and nothing is drawn. A single finite value gives
    // no line either.
    const Spark none = spark({kNan, kInf, -kInf});
    EXPECT_TRUE(none.lines.empty() && none.mesh_vertices.empty() && none.dots.empty());
    EXPECT_TRUE(spark({1.0F}).lines.empty());

    // A range past the float limit still spans the whole height.
    const Spark huge = spark({-3e38F, 3e38F});
    // The range here is 6e38, above the float maximum of about 3.4e38. Subtracted in float it
    // would be infinite, and the points would miss the baseline and the top.
    ASSERT_EQ(huge.lines.size(), 1U);
    EXPECT_EQ(huge.lines[0], (Points{{1.5F, 26.5F}, {101.5F, 2.5F}}));
}

TEST(StatTile, WidthsAndAccent) {
    // The body is held at 80 or more, and that floor wins over the available space: 200 is cut to
    // the 100 available, but with 50 available the body is still 80.
    EXPECT_EQ(stat_tile_body_width(110.0F, 500.0F), 80.0F);
    EXPECT_EQ(stat_tile_body_width(60.0F, 500.0F), 80.0F);
    EXPECT_EQ(stat_tile_body_width(200.0F, 100.0F), 100.0F);
    EXPECT_EQ(stat_tile_body_width(200.0F, 50.0F), 80.0F);
    const ThemeTokens k = ThemeTokens::dark_preset();
    EXPECT_EQ(stat_tile_accent(k, Tone::None), k.accent);
    EXPECT_EQ(stat_tile_accent(k, Tone::Neutral), k.accent);
    EXPECT_EQ(stat_tile_accent(k, Tone::Accent), k.accent);
    EXPECT_EQ(stat_tile_accent(k, Tone::Success), k.success);
    EXPECT_EQ(stat_tile_accent(k, Tone::Warning), k.warning);
    EXPECT_EQ(stat_tile_accent(k, Tone::Danger), k.danger);
}

TEST(StatTile, RowsPillSparklineAndNoInteraction) {
    ThemedHarness t;
    const std::vector<float> values{1.0F, 4.0F, 2.0F};
    gui::Response r;
    const auto build = [&](gui::Ui& ui) {
        StatTileOptions o;
        o.width = 200.0F;
        o.height = 94.0F;
        o.label = "Bitrate";
        o.value = "4.2 Mb/s";
        o.delta_text = "+3%";
        o.delta_tone = Tone::Danger;
        o.sparkline = values;
        o.icon = 56;
        o.footnote = "last 60 s";
        r = show_stat_tile(ui, o);
    };
    // Gives r a rectangle, which must be known before the pointer can be aimed at the tile's
    // centre.
    t.settle(build);
    t.h.move(r.rect.center());
    t.h.click(r.rect.center());
    t.frame(build);
    // The click lands in the middle of the tile, yet the tile reports neither click nor focus,
    // because it is for display alone.
    EXPECT_FALSE(r.clicked);
    EXPECT_FALSE(r.has_focus);
    EXPECT_FLOAT_EQ(r.rect.width(), 200.0F);
    EXPECT_GE(r.rect.height(), 94.0F);
    const auto texts = t.all<gui::TextShape>();
    std::vector<std::string> words;
    for (const auto& s : texts) words.emplace_back(t.text_of(s));
    EXPECT_EQ(words, (std::vector<std::string>{"Bitrate", "4.2 Mb/s", "+3%", "last 60 s"}));
    // Texts are recorded in the order checked above, so index 1 is the value and index 0 the
    // label.
    EXPECT_EQ(texts[1].font_size, 22.0F);
    EXPECT_EQ(texts[0].color, t.tokens.text_muted);
    // The sparkline in the tone's colour; the frame with its shadow.
    // (the icon draws circles too; the end dot comes last)
    ASSERT_FALSE(t.all<gui::CircleShape>().empty());
    // The tone comes from the caller and is not read from the text: +3% is marked Danger, and the
    // sparkline takes that colour too.
    EXPECT_EQ(t.all<gui::CircleShape>().back().fill, t.tokens.danger);
    EXPECT_EQ(t.all<gui::CircleShape>().back().radius, 2.4F);
    const auto rects = t.all<gui::RectShape>();
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect, r.rect);
    EXPECT_EQ(rects[0].stroke.color, mix_color(t.tokens.surface_raised, t.tokens.border, 0.4F));
    EXPECT_EQ(t.all<gui::ShadowShape>().size(), 1U);
}

TEST(StatTile, OneValueAllocatesNoSparklineRow) {
    ThemedHarness t;
    float one = 0.0F;
    float nans = 0.0F;
    const std::vector<float> single{1.0F};
    const std::vector<float> gaps{kNan, kNan};
    t.frame([&](gui::Ui& ui) {
        StatTileOptions o;
        o.label = "Loss";
        o.value = "0";
        o.sparkline = single;
        one = show_stat_tile(ui, o).rect.height();
        o.sparkline = gaps;
        nans = show_stat_tile(ui, o).rect.height();
    });
    // The row depends on the number of values, not on whether they are finite. Two NaNs reserve 24
    // for the sparkline and 6 for spacing though nothing can be drawn; one value reserves nothing.
    // The tiles are otherwise alike, so the difference is that row.
    EXPECT_FLOAT_EQ(nans - one, 24.0F + 6.0F);
}

TEST(DropOverlay, ShapeOrderAndPalette) {
    for (const bool dark : {true, false}) {
        for (const std::string_view hint : {std::string_view("Drop a file"), std::string_view()}) {
            ThemedHarness t;
            const gui::Rect rect = gui::Rect::from_min_size({0.0F, 0.0F}, {1380.0F, 860.0F});
            t.frame([&](gui::Ui& ui) {
                gui::Painter p = ui.painter();
                paint_drop_overlay(p, rect, 10, dark, kAccent, hint);
            });
            // The overlay's tints share the accent's rgb and differ in alpha; the wash, for one,
            // goes from 28 to 8 in dark mode.
            const auto alpha = [&](std::uint8_t a) {
                return Color32::from_rgba_unmultiplied(kAccent.r, kAccent.g, kAccent.b, a);
            };
            const auto rects = t.all<gui::RectShape>();
            const auto meshes = t.all<gui::MeshShape>();
            ASSERT_EQ(meshes.size(), 1U);  // the wash
            // Backdrop and border come first, and a hint adds the card's fill and outline. ASSERT
            // is needed because the code below indexes up to rects[3].
            ASSERT_EQ(rects.size(), hint.empty() ? 2U : 4U);
            EXPECT_EQ(rects[0].fill, dark
                                         ? Color32::from_rgba_unmultiplied(0x0B, 0x0D, 0x12, 0xAC)
                                         : Color32::from_rgba_unmultiplied(0xF2, 0xF5, 0xFA, 0xBC));
            EXPECT_EQ(rects[1].stroke, (gui::Stroke{1.0F, alpha(dark ? 110 : 130)}));
            const auto wash = t.h.ctx.shape_log().vertices(meshes[0].vertices);
            EXPECT_EQ(wash.front().color, alpha(dark ? 28 : 20));
            EXPECT_EQ(wash.back().color, alpha(dark ? 8 : 6));
            // Without a hint there is no card, so the card checks are skipped.
            if (hint.empty()) {
                EXPECT_TRUE(t.all<gui::TextShape>().empty());
                EXPECT_TRUE(t.all<gui::ShadowShape>().empty());
                continue;
            }
            const auto shadows = t.all<gui::ShadowShape>();
            ASSERT_EQ(shadows.size(), 1U);
            EXPECT_EQ(shadows[0].shadow.offset.y, dark ? 18.0F : 14.0F);
            EXPECT_EQ(shadows[0].shadow.blur, dark ? 44 : 36);
            const gui::Rect card = rects[2].rect;
            EXPECT_EQ(card.center(), rect.center());
            EXPECT_EQ(rects[2].corner_radius, gui::CornerRadius::same(12));
            EXPECT_EQ(rects[3].stroke, (gui::Stroke{1.0F, alpha(dark ? 125 : 145)}));
            const auto texts = t.all<gui::TextShape>();
            ASSERT_EQ(texts.size(), 1U);
            // The card is sized from its text, 40 wider than the laid-out hint.
            EXPECT_FLOAT_EQ(card.width(), texts[0].width + 40.0F);
            EXPECT_EQ(texts[0].color,
                      dark ? Color32::from_hex(0xECF0F8) : Color32::from_hex(0x181C24));
        }
    }
}

}  // namespace
}  // namespace ondrel::ecomp
