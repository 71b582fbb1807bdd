#include <gtest/gtest.h>

#include <vector>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/shell/brand.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::shell {
namespace {

using gui::Color32;

struct Painted {
    std::vector<gui::RectShape> rects;
    std::vector<gui::LineShape> lines;
    std::vector<std::vector<gui::Vec2>> paths;
    std::vector<gui::Stroke> path_strokes;
    std::vector<gui::CircleShape> circles;
};

Painted paint(gui::Rect rect, bool dark) {
    gui::testing::Harness h;
    h.frame([&](gui::Ui& ui) {
        ecomp::apply_theme(
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset(), ui);
        paint_brand_mark(ui, rect);
    });
    Painted out;
    const gui::ShapeLog& log = h.ctx.shape_log();
    for (const auto index : log.paint_order()) {
        for (const auto& c : log.layers()[index].shapes) {
            if (const auto* r = std::get_if<gui::RectShape>(&c.shape)) out.rects.push_back(*r);
            if (const auto* l = std::get_if<gui::LineShape>(&c.shape)) out.lines.push_back(*l);
            if (const auto* p = std::get_if<gui::PathShape>(&c.shape)) {
                const auto pts = log.points(p->points);
                out.paths.emplace_back(pts.begin(), pts.end());
                out.path_strokes.push_back(p->stroke);
            }
            if (const auto* k = std::get_if<gui::CircleShape>(&c.shape)) out.circles.push_back(*k);
        }
    }
    return out;
}

TEST(BrandMark, SizesScaleWithTheWidthAndKeepTheirMinimums) {
    struct Case {
        float w;
        std::uint8_t radius;
        float baseline;
        float trace;
        float dot;
    };
    for (const Case c : {Case{24.0F, 6, 0.8F, 1.4F, 1.8F}, Case{64.0F, 17, 1.4F, 3.4F, 4.2F},
                         Case{8.0F, 2, 0.8F, 1.4F, 1.8F}, Case{128.0F, 35, 2.8F, 6.8F, 8.4F}}) {
        const Painted p = paint(gui::Rect::from_min_size({10.0F, 20.0F}, {c.w, c.w}), true);
        ASSERT_EQ(p.rects.size(), 2U) << c.w;
        ASSERT_EQ(p.lines.size(), 1U);
        ASSERT_EQ(p.paths.size(), 1U);
        ASSERT_EQ(p.circles.size(), 1U);
        EXPECT_EQ(p.rects[0].corner_radius, gui::CornerRadius::same(c.radius)) << c.w;
        EXPECT_EQ(p.rects[1].corner_radius, gui::CornerRadius::same(c.radius));
        EXPECT_FLOAT_EQ(p.lines[0].stroke.width, c.baseline) << c.w;
        EXPECT_FLOAT_EQ(p.path_strokes[0].width, c.trace) << c.w;
        EXPECT_FLOAT_EQ(p.circles[0].radius, c.dot) << c.w;
    }
}

TEST(BrandMark, ColoursAndOnlyTheBorderAlphaFollowsTheTheme) {
    for (const bool dark : {true, false}) {
        const Painted p = paint(gui::Rect::from_min_size({0.0F, 0.0F}, {64.0F, 64.0F}), dark);
        ASSERT_EQ(p.rects.size(), 2U);
        EXPECT_EQ(p.rects[0].fill, Color32::from_hex(0x11161E));
        EXPECT_EQ(p.rects[1].fill, Color32::transparent());
        EXPECT_EQ(
            p.rects[1].stroke,
            (gui::Stroke{1.0F, Color32::from_rgba_unmultiplied(0x38, 0xBD, 0xF8, dark ? 84 : 64)}));
        EXPECT_EQ(p.rects[1].stroke_kind, gui::StrokeKind::Inside);
        EXPECT_EQ(p.lines[0].stroke.color, Color32::from_rgba_unmultiplied(0x94, 0xA3, 0xB8, 70));
        EXPECT_EQ(p.path_strokes[0].color, Color32::from_hex(0x38BDF8));
        EXPECT_EQ(p.circles[0].fill, Color32::from_hex(0xF59E0B));
    }
}

TEST(BrandMark, AWideRectangleStretchesPositionsNotWidths) {
    // 128 wide, 32 high: x by 2 per grid unit, y by 0.5.
    const Painted p = paint(gui::Rect::from_min_size({100.0F, 50.0F}, {128.0F, 32.0F}), true);
    ASSERT_EQ(p.paths.size(), 1U);
    const std::vector<gui::Vec2> trace{{120, 68},    {138, 68}, {148, 60}, {160, 73},
                                       {172, 57.5F}, {184, 68}, {208, 68}};
    EXPECT_EQ(p.paths[0], trace);
    EXPECT_EQ(p.lines[0].a, (gui::Vec2{120, 68}));
    EXPECT_EQ(p.lines[0].b, (gui::Vec2{208, 68}));
    EXPECT_EQ(p.circles[0].center, (gui::Vec2{198, 59}));
    EXPECT_FLOAT_EQ(p.circles[0].radius, 8.4F);
    EXPECT_EQ(p.rects[0].corner_radius, gui::CornerRadius::same(35));
}

}  // namespace
}  // namespace ondrel::shell
