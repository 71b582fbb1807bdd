/*
 * Checks the saturating cast from floating point to integers, and how a badge is measured, painted
 * and reported to accessibility. draw_badge runs one frame and gathers the returned rect with the
 * rect and text shapes collected from it. The tests compare these with the measured text plus
 * fixed padding, 7 on each side and 3 above and below. Expected colours are literals, so a mistake
 * in the theme's colour code cannot also slip into the expectation.
 */
#include "ondrel/ecomp/badge.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/numeric.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::rgba;
using testing::ThemedHarness;

// Has to match the font the badge draws with, because the expected widths are measured with it.
const gui::FontId kBadgeFont{11.0F, gui::FontFamily::Proportional, {}};

// Fractions are cut toward zero, so 42.9 gives 42, a value that is not a number gives 0, and
// anything out of range stops at the nearer limit. 256 is the first row where the two widths
// differ: it fits in 32 bits but stops at 255 in 8.
TEST(SaturatingCast, Table) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        std::uint32_t want32;
        std::uint8_t want8;
    };
    const std::vector<Case> cases = {
        {nan, 0, 0},
        {-1.0, 0, 0},
        {-inf, 0, 0},
        {-0.0, 0, 0},
        {0.0, 0, 0},
        {42.9, 42, 42},
        {255.0, 255, 255},
        {256.0, 256, 255},
        {4294967295.0, 4294967295U, 255},
        {1e12, 4294967295U, 255},
        {inf, 4294967295U, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_cast<std::uint32_t>(c.v), c.want32) << c.v;
        EXPECT_EQ(saturating_cast<std::uint8_t>(c.v), c.want8) << c.v;
    }
    // The largest 64-bit value has no exact double and rounds up to 2^64, so this limit is checked
    // apart from the table.
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
    // Also proves that the cast works in a constant expression.
    static_assert(saturating_cast<std::uint16_t>(70000.5) == 65535);
}

struct Drawn {
    gui::Rect rect;
    std::vector<gui::RectShape> rects;
    std::vector<gui::TextShape> texts;
};

// Runs exactly one frame and reads the shapes after it has ended. Use a fresh harness for each
// drawing, so that the shape counts speak for one badge.
Drawn draw_badge(ThemedHarness& t, const BadgeOptions& options) {
    Drawn d;
    t.frame([&](gui::Ui& ui) { d.rect = show_badge(ui, options).rect; });
    d.rects = t.all<gui::RectShape>();
    d.texts = t.all<gui::TextShape>();
    return d;
}

// The wash is each text channel times 20 / 255, rounded to nearest. For dark Neutral, 156, 162 and
// 178 give 12.2, 12.7 and 14.0, hence 12, 13, 14. Tone::None and the out-of-range value 9 must
// both look like Neutral, so an unknown tone still draws a readable badge.
TEST(Badge, SizeWashAndTextPerTone) {
    struct Case {
        bool dark;
        Tone tone;
        Color32 text;
        Color32 wash;  // the text colour at alpha 20, premultiplied by hand
    };
    // Dark: text_muted #9CA2B2, accent_strong #94A3FF, success #34D399,
    // warning #FBBF24, danger #FB7185. Light: text_muted #5C616E, accent_strong
    // #3442D4, success #0A7248, warning #A44800, danger #C41A38.
    const std::vector<Case> cases = {
        {true, Tone::Neutral, Color32::from_hex(0x9CA2B2), rgba(12, 13, 14, 20)},
        {true, Tone::Accent, Color32::from_hex(0x94A3FF), rgba(12, 13, 20, 20)},
        {true, Tone::Success, Color32::from_hex(0x34D399), rgba(4, 17, 12, 20)},
        {true, Tone::Warning, Color32::from_hex(0xFBBF24), rgba(20, 15, 3, 20)},
        {true, Tone::Danger, Color32::from_hex(0xFB7185), rgba(20, 9, 10, 20)},
        {true, Tone::None, Color32::from_hex(0x9CA2B2), rgba(12, 13, 14, 20)},
        {true, static_cast<Tone>(9), Color32::from_hex(0x9CA2B2), rgba(12, 13, 14, 20)},
        {false, Tone::Neutral, Color32::from_hex(0x5C616E), rgba(7, 8, 9, 20)},
        {false, Tone::Accent, Color32::from_hex(0x3442D4), rgba(4, 5, 17, 20)},
        {false, Tone::Success, Color32::from_hex(0x0A7248), rgba(1, 9, 6, 20)},
        {false, Tone::Warning, Color32::from_hex(0xA44800), rgba(13, 6, 0, 20)},
        {false, Tone::Danger, Color32::from_hex(0xC41A38), rgba(15, 2, 4, 20)},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        t.tokens = c.dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        const float text_w = t.width_of("LIVE", kBadgeFont);
        const Drawn d = draw_badge(t, {"LIVE", c.tone});
        const auto tone = static_cast<int>(c.tone);
        // The text's own width plus 7 on each side. The height is the font size plus 3 above and
        // below, and the position checks further down confirm that the padding is split evenly.
        EXPECT_FLOAT_EQ(d.rect.width(), text_w + 14.0F) << tone;
        EXPECT_FLOAT_EQ(d.rect.height(), 11.0F + 6.0F) << tone;
        // Fatal, since the checks that follow read the first element.
        ASSERT_EQ(d.rects.size(), 1U) << tone;
        EXPECT_EQ(d.rects[0].rect, d.rect) << tone;
        EXPECT_EQ(d.rects[0].fill, c.wash) << tone;
        EXPECT_EQ(d.rects[0].corner_radius, gui::CornerRadius::same(6)) << tone;
        EXPECT_TRUE(d.rects[0].stroke.is_empty()) << tone;
        ASSERT_EQ(d.texts.size(), 1U) << tone;
        EXPECT_EQ(d.texts[0].color, c.text) << tone;
        EXPECT_EQ(d.texts[0].font_size, 11.0F) << tone;
        EXPECT_NEAR(d.texts[0].pos.x, d.rect.min.x + 7.0F, 1e-4) << tone;
        EXPECT_NEAR(d.texts[0].pos.y, d.rect.min.y + 3.0F, 1e-4) << tone;
    }
}

// Without text the padding alone sets the width, 7 + 7 = 14, while the height stays at 11 + 6 = 17
// because it comes from the font size and not from the letters.
TEST(Badge, EmptyTextIsOnlyTheWash) {
    ThemedHarness t;
    const Drawn d = draw_badge(t, {"", Tone::Warning});
    EXPECT_FLOAT_EQ(d.rect.width(), 14.0F);
    EXPECT_FLOAT_EQ(d.rect.height(), 17.0F);
    EXPECT_EQ(d.rects.size(), 1U);
}

TEST(Badge, NeverGrowsToTheAvailableWidthAndIsALabel) {
    ThemedHarness t;
    const std::string long_text(80, 'x');
    const float text_w = t.width_of(long_text, kBadgeFont);
    gui::Response r;
    t.frame([&](gui::Ui& ui) {
        // Disabling the ui should reach the badge's accessibility node, checked at the end, even
        // though the badge takes neither clicks nor focus.
        ui.disable();
        r = show_badge(ui, {long_text, Tone::Accent});
    });
    EXPECT_FLOAT_EQ(r.rect.width(), text_w + 14.0F);
    EXPECT_FALSE(r.sense.click);
    EXPECT_FALSE(r.sense.focusable);
    const gui::AccessNode* node = t.h.ctx.accessibility().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Label);
    EXPECT_EQ(t.h.ctx.accessibility().text(node->label), long_text);
    EXPECT_FALSE(node->enabled);
}

}  // namespace
}  // namespace ondrel::ecomp
