/*
 * Pins down the number helpers and colours that the charts rely on. The number tests run tables of
 * edge cases, among them NaN, infinities and exact ties, through rounding, axis tops and clamping.
 * The palette tests compare both themes with fixed colours, then apply the scroll style inside a
 * drawn frame and check what it changed.
 */
#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/analysis/palette.hpp"

namespace ondrel::analysis {
namespace {

// Rounding ties to even would give 822 here, and rounding ties upwards would give -822 for the
// negative value.
TEST(Numbers, RoundHalfAwayFromZero) {
    EXPECT_EQ(round_half_away(822.5), 823.0);
    EXPECT_EQ(round_half_away(-822.5), -823.0);
}

TEST(Numbers, RoundAxisTopIsOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
    const struct {
        double v;
        double want;
    } cases[] = {
        {575.0, 1000.0},
        {1.15 * 700, 1000.0},
        {6631.267999999999, 10000.0},
        {18.75, 20.0},
        {41.625, 50.0},
        {25.0, 25.0},
        {20.000001, 25.0},
        {2.5, 2.5},
        {2.6, 5.0},
        {1.0, 1.0},
        {1.0000001, 2.0},
        {36.750977, 50.0},
        {0.0009765625, 0.001},
        {0.3, 0.5},
        {1e-7, 1e-7},
        {0.0, 1.0},
        {-5.0, 1.0},
        {NAN, 1.0},
    };
    // The result is the smallest such step not below the value: 18.75 gives 20, while 20.000001
    // already needs 25. A value that is itself a step stays put, as 25.0 and 1e-7 do. Zero,
    // negatives and NaN give 1, so an axis never gets an empty or undefined range.
    for (const auto& c : cases) EXPECT_EQ(round_axis_top(c.v), c.want) << c.v;
}

TEST(Numbers, ClampSendsNanToTheLowerBound) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with both bounds, so a plain std::clamp would hand it back unchanged.
    EXPECT_EQ(clamp_number(std::nan(""), 0.0, 1.0), 0.0);
    EXPECT_EQ(clamp_number(inf, 0.0, 1.0), 1.0);
    EXPECT_EQ(clamp_number(-inf, 0.0, 1.0), 0.0);
    EXPECT_EQ(clamp_number(0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(clamp_number(NAN, 200.0F, 1000.0F), 200.0F);
}

TEST(Palette, BothThemesAndAlpha) {
    const AnalysisPalette dark = analysis_palette(true);
    const AnalysisPalette light = analysis_palette(false);
    const gui::Color32 want_dark[] = {
        gui::Color32::from_hex(0xF59E0B), gui::Color32::from_hex(0x38BDF8),
        gui::Color32::from_hex(0xA78BFA), gui::Color32::from_hex(0x34D399),
        gui::Color32::from_hex(0xF87171), gui::Color32::from_hex(0xFBBF24),
        gui::Color32::from_hex(0x0B0E13), gui::Color32::from_hex(0x1D2430)};
    const gui::Color32 want_light[] = {
        gui::Color32::from_hex(0xD97706), gui::Color32::from_hex(0x0284C7),
        gui::Color32::from_hex(0x7C3AED), gui::Color32::from_hex(0x059669),
        gui::Color32::from_hex(0xDC2626), gui::Color32::from_hex(0xCA8A04),
        gui::Color32::from_hex(0xF1F5F9), gui::Color32::from_hex(0xD6DEE8)};
    // Must list the colours in the same order as the two tables above, since the loop pairs them
    // by index.
    const auto fields = [](const AnalysisPalette& p) {
        return std::array{p.amber, p.sky,    p.violet,           p.emerald,
                          p.red,   p.yellow, p.chart_background, p.grid_line};
    };
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(fields(dark)[i], want_dark[i]) << i;
        EXPECT_EQ(fields(light)[i], want_light[i]) << i;
    }
    // Alpha 22 of #F87171, premultiplied.
    EXPECT_EQ(with_alpha(dark.red, 22), gui::Color32::from_rgba_unmultiplied(0xF8, 0x71, 0x71, 22));
    // Premultiplying scales the colour channels; the alpha itself stays as given.
    EXPECT_EQ(with_alpha(dark.red, 22).a, 22);
}

TEST(Palette, ScrollStyleIsSolidAndLeavesTheRestOfTheStyle) {
    testing::ChartHarness h;
    gui::ScrollStyle seen;
    float spacing_before = 0.0F;
    float spacing_after = 0.0F;
    h.draw([&](gui::Ui& ui) {
        spacing_before = ui.style().spacing.item_spacing.x;
        use_analysis_scroll_style(ui);
        // Copied out because the Ui is at hand only inside the callback, while the checks run
        // after the frame.
        seen = ui.style().spacing.scroll;
        spacing_after = ui.style().spacing.item_spacing.x;
    });
    EXPECT_FALSE(seen.floating);
    EXPECT_EQ(seen.bar_width, 6.0F);
    EXPECT_EQ(seen.handle_min_length, 12.0F);
    EXPECT_EQ(seen.bar_inner_margin, 4.0F);
    EXPECT_EQ(seen.bar_outer_margin, 0.0F);
    EXPECT_EQ(seen.active_background_opacity, 0.4F);
    EXPECT_EQ(seen.interact_background_opacity, 0.7F);
    EXPECT_EQ(seen.active_handle_opacity, 0.6F);
    EXPECT_EQ(seen.interact_handle_opacity, 1.0F);
    // Item spacing stands in for the rest of the style: it is read on both sides of the call and
    // must not move.
    EXPECT_EQ(spacing_before, spacing_after);
}

}  // namespace
}  // namespace ondrel::analysis
