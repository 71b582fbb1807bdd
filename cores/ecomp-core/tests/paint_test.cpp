/*
 * Pins the exact results of the colour arithmetic and of the ring painting. Two tables run colours
 * through mix_color and shade_color; the ring tests paint through drawn, which gives each callback
 * a new harness and a single frame, so no shape carries over between cases. The expected strings
 * hold coordinates, radii, stroke widths, premultiplied colours and the paint order, halo before
 * outline, so a change to one of these shows up as a differing string.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;

// Takes channels already multiplied by alpha and does not scale them, so expected values are
// written as stored. Colours such as (200, 100, 50, 0), with channels left over at alpha 0, can be
// built this way too.
constexpr Color32 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return Color32::from_rgba_premultiplied(r, g, b, a);
}

TEST(MixColor, Table) {
    struct Case {
        const char* name;
        Color32 a;
        Color32 b;
        float t;
        Color32 want;
    };
    const Color32 surface = Color32::from_hex(0x15171E);
    const Color32 accent = Color32::from_hex(0x4F5DF0);
    const Color32 border = Color32::from_hex(0x2D313F);
    // Channels move linearly by t and are then rounded: red 21 toward 79 at 0.14 is 29.12, so
    // 0x1D. Mixing comes before premultiplying: opaque red with transparent at 0.5 gives red 128
    // and alpha 128, and 128 × 128 / 255 is 64. Mixing premultiplied values would leave 128 there.
    const std::vector<Case> cases = {
        {"dark surface toward accent", surface, accent, 0.14F, Color32::from_hex(0x1D213B)},
        {"dark hovered stroke", border, accent, 0.55F, Color32::from_hex(0x4049A0)},
        {"half rounds away from zero", Color32::from_hex(0x000000), Color32::from_hex(0x010105),
         0.5F, Color32::from_hex(0x010103)},
        {"t below 0 is a", surface, accent, -2.0F, surface},
        {"t above 1 is b", surface, accent, 7.0F, accent},
        {"t not a number is a", surface, accent, std::numeric_limits<float>::quiet_NaN(), surface},
        {"two transparents stay transparent", Color32::transparent(), Color32::transparent(), 0.3F,
         Color32::transparent()},
        {"alpha is mixed and the result premultiplied", Color32::from_rgb(255, 0, 0),
         Color32::transparent(), 0.5F, rgba(64, 0, 0, 128)},
        {"alpha 0 gives transparent whatever the channels", rgba(200, 100, 50, 0),
         rgba(10, 20, 30, 0), 0.5F, Color32::transparent()},
    };
    for (const Case& c : cases) EXPECT_EQ(mix_color(c.a, c.b, c.t), c.want) << c.name;
}

TEST(ShadeColor, Table) {
    struct Case {
        const char* name;
        Color32 c;
        bool toward_black;
        float t;
        Color32 want;
    };
    const Color32 accent = Color32::from_hex(0x4F5DF0);
    // Toward black a channel is scaled by 1 − t, toward white it gains t of its distance to 255.
    // For blue 240 that is 240 × 0.8 = 192 (0xC0) and 240 + 7.5 = 247.5, up to 248 (0xF8). With t
    // = −0.5 red becomes 79 − 88 = −9 and is held at 0.
    const std::vector<Case> cases = {
        {"darker by a fifth", accent, true, 0.2F, Color32::from_hex(0x3F4AC0)},
        {"half way to white, halves away from zero", accent, false, 0.5F,
         Color32::from_hex(0xA7AEF8)},
        {"t is not clamped: below 0 moves away from white", accent, false, -0.5F,
         Color32::from_hex(0x000CE9)},
        {"past 1 saturates", accent, false, 1.5F, Color32::from_hex(0xFFFFFF)},
        {"alpha 0 stays transparent", Color32::transparent(), false, 0.5F, Color32::transparent()},
        {"t 0 keeps an opaque colour", accent, true, 0.0F, accent},
    };
    for (const Case& c : cases) EXPECT_EQ(shade_color(c.c, c.toward_black, c.t), c.want) << c.name;
}

std::vector<std::string> drawn(const std::function<void(gui::Ui&)>& paint) {
    gui::testing::Harness h;
    h.frame(paint);
    return h.ctx.shape_log().describe();
}

constexpr gui::Rect kBox{{10, 10}, {50, 30}};
// Four kinds of corner for the halo, which grows each radius by 1.5 and rounds: 4 gives 6, 254
// saturates at 255 instead of wrapping, and a square corner becomes 2.
constexpr gui::CornerRadius kRadii{4, 4, 254, 0};

TEST(Rings, FocusRingHaloAndOutlineByTheme) {
    struct Case {
        bool dark;
        bool halo;
        std::optional<Color32> outline;
        std::vector<std::string> want;
    };
    const Color32 accent = Color32::from_hex(0x4F5DF0);
    const Color32 strong = Color32::from_hex(0x94A3FF);
    const std::string halo_rect = "rect (8.5,8.5)-(51.5,31.5) r=[6,6,255,2] fill=#00000000 ";
    const std::string box = "rect (10,10)-(50,30) r=[4,4,254,0] fill=#00000000 ";
    // The alphas depend on the theme: the halo has 0.14 in dark (36 = 0x24) and 0.10 in light (26
    // = 0x1a), the outline 0.42 (107 = 0x6b) and 0.34 (87 = 0x57). Without halo and outline the
    // log must stay empty.
    const std::vector<Case> cases = {
        {true,
         true,
         strong,
         {halo_rect + "stroke=2.5 #0b0d2224 outside", box + "stroke=1 #3e446b6b inside"}},
        {false,
         true,
         strong,
         {halo_rect + "stroke=2.5 #0809181a outside", box + "stroke=1 #32375757 inside"}},
        {true, false, strong, {box + "stroke=1 #3e446b6b inside"}},
        {true, true, std::nullopt, {halo_rect + "stroke=2.5 #0b0d2224 outside"}},
        {true, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawn([&](gui::Ui& ui) {
                      paint_focus_ring(ui, kBox, kRadii, accent, c.dark, c.halo, c.outline);
                  }),
                  c.want)
            << "dark=" << c.dark << " halo=" << c.halo;
    }
}

TEST(Rings, FocusRingFromTokens) {
    // The overload that takes tokens must paint the same as the explicit one fed with the accent
    // and dark flag of those tokens, in both presets.
    for (const ThemeTokens& t : {ThemeTokens::dark_preset(), ThemeTokens::light_preset()}) {
        EXPECT_EQ(drawn([&](gui::Ui& ui) {
                      paint_focus_ring(ui, kBox, t, kRadii, true, t.accent_strong);
                  }),
                  drawn([&](gui::Ui& ui) {
                      paint_focus_ring(ui, kBox, kRadii, t.accent, t.dark, true, t.accent_strong);
                  }));
    }
}

TEST(Rings, FocusRingOffScreenDrawsNothing) {
    EXPECT_TRUE(drawn([](gui::Ui& ui) {
                    // Halo and outline are both asked for, so an empty log can only come from the
                    // box lying outside the screen, even after the halo has grown it.
                    paint_focus_ring(ui, gui::Rect{{-90, -90}, {-50, -50}}, kRadii,
                                     Color32::from_hex(0x4F5DF0), true, true,
                                     Color32::from_hex(0x94A3FF));
                }).empty());
}

TEST(Rings, SelectionRing) {
    // Differs from the focus ring in its strokes, 3 and 1.5 wide, and in an outline of the fully
    // opaque accent; the halo geometry is the same.
    EXPECT_EQ(drawn([](gui::Ui& ui) {
                  gui::Painter p = ui.painter();
                  paint_selection_ring(p, kBox, kRadii, Color32::from_hex(0x4F5DF0));
              }),
              (std::vector<std::string>{
                  "rect (8.5,8.5)-(51.5,31.5) r=[6,6,255,2] fill=#00000000 stroke=3 #0e10292c "
                  "outside",
                  "rect (10,10)-(50,30) r=[4,4,254,0] fill=#00000000 stroke=1.5 #4f5df0ff "
                  "inside"}));
}

}  // namespace
}  // namespace ondrel::ecomp
