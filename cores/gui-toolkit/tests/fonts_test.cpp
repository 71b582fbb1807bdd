#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/gui/fonts.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

// DejaVu Sans (fonts-dejavu-core, in scripts/install-deps.sh): Latin, Greek
// and Cyrillic, which the toolkit's built-in font lacks.
const std::vector<std::uint8_t>& dejavu() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

float width(Context& ctx, std::string_view text, float size) {
    return ctx.layout(text, FontId{size, FontFamily::Proportional, {}}, TextWrap::None, 0.0F)
        .size.x;
}

const FontInsert first{FontFamily::Proportional, {}, FontPriority::First};
const FontInsert last{FontFamily::Proportional, {}, FontPriority::Last};

TEST(FontDefinitions, InsertsFirstOrLastAndReplacesByName) {
    FontDefinitions d = FontDefinitions::defaults();
    ASSERT_EQ(d.families.front().family, FontFamily::Proportional);
    d.add_font("a", FontData{}, std::vector{first});
    d.add_font("b", FontData{}, std::vector{last, FontInsert{FontFamily::Named, "x", {}}});
    d.add_font("a", FontData{{}, 3, false}, std::vector{last});
    EXPECT_EQ(d.find_family(FontFamily::Proportional)->fonts,
              (std::vector<std::string>{"default", "b", "a"}));
    EXPECT_EQ(d.find_family(FontFamily::Named, "x")->fonts, std::vector<std::string>{"b"});
    EXPECT_EQ(d.find_family(FontFamily::Named, "y"), nullptr);
    EXPECT_EQ(d.find_data("a")->face_index, 3U);
    EXPECT_EQ(d.font_data.size(), 3U);
}

TEST(Fonts, UnusableDataIsLeftOutAndTheChainGoesOn) {
    if (dejavu().empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    testing::Harness h;
    static const std::vector<std::uint8_t> garbage(64, 0xAB);
    h.ctx.add_font("dejavu", FontData{dejavu(), 0, false}, std::vector{first});
    // Garbage bytes and a face the file does not have sit ahead of it.
    h.ctx.add_font("garbage", FontData{garbage, 0, false}, std::vector{first});
    h.ctx.add_font("no-face", FontData{dejavu(), 7, false}, std::vector{first});
    h.ctx.set_extra_glyphs({U'Ж'});
    h.frame([](Ui& ui) { ui.label("Ж"); });
    EXPECT_TRUE(h.ctx.missing_glyphs("Жx", FontId{}).empty());

    // Nothing usable at all: the built-in font still draws.
    FontDefinitions none;
    none.font_data.emplace_back("garbage", FontData{garbage, 0, false});
    none.families.push_back({FontFamily::Proportional, {}, {"garbage"}, {}});
    h.ctx.set_font_definitions(none);
    h.frame([](Ui& ui) { ui.label("still here"); });
    EXPECT_TRUE(h.ctx.missing_glyphs("abc", FontId{}).empty());
    EXPECT_GT(width(h.ctx, "abc", 13.0F), 0.0F);
}

TEST(Fonts, SizesAreBakedAndExtraGlyphsBorrowedFromALargerSize) {
    if (dejavu().empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    testing::Harness h;
    FontDefinitions d = FontDefinitions::defaults();
    d.add_font("dejavu", FontData{dejavu(), 0, false}, std::vector{first});
    d.family_mut(FontFamily::Proportional).sizes = {20.0F, 11.0F, 10.0F, -1.0F};
    h.ctx.set_font_definitions(d);
    h.ctx.set_extra_glyphs({U'Ж', U'λ'});
    h.ctx.build_fonts();
    struct Case {
        float asked, baked;
    };
    // The nearest size; of two equally near, the larger.
    for (const Case c : {Case{10.0F, 10.0F}, Case{11.0F, 11.0F}, Case{14.0F, 11.0F},
                         Case{15.5F, 20.0F}, Case{40.0F, 20.0F}, Case{1.0F, 10.0F}}) {
        EXPECT_EQ(h.ctx.baked_size(FontId{c.asked, FontFamily::Proportional, {}}), c.baked)
            << c.asked;
    }
    // Size 10 takes its extra glyphs from 11 (within 15 %), scaled to its size;
    // 11 is too far below 20 and has its own.
    for (const float size : {10.0F, 11.0F, 20.0F}) {
        EXPECT_TRUE(h.ctx.missing_glyphs("Жλ", FontId{size, FontFamily::Proportional, {}}).empty())
            << size;
    }
    EXPECT_NEAR(width(h.ctx, "Жλ", 10.0F), width(h.ctx, "Жλ", 11.0F) * 10.0F / 11.0F, 1e-4F);
    // Characters never asked for are not baked, beyond the base ranges (the
    // minus sign of signed figures among them).
    EXPECT_EQ(h.ctx.missing_glyphs("Ωa−…→", FontId{}), std::vector<char32_t>{U'Ω'});
    const auto info = h.ctx.font_atlas_info();
    EXPECT_EQ(info.baked_fonts, 4U);  // three sizes, and the monospace default
    EXPECT_GT(info.texture_bytes, 0U);
}

TEST(Fonts, ChangesInsideAFrameWaitForTheNext) {
    if (dejavu().empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    testing::Harness h;
    h.ctx.add_font("dejavu", FontData{dejavu(), 0, false}, std::vector{first});
    h.frame([](Ui&) {});
    (void)h.ctx.take_fonts_changed();
    h.frame([&](Ui& ui) {
        h.ctx.set_extra_glyphs({U'Ж'});
        // The atlas is in use: still the old one.
        EXPECT_FALSE(ui.ctx().missing_glyphs("Ж", FontId{}).empty());
    });
    EXPECT_TRUE(h.ctx.take_fonts_changed());
    EXPECT_TRUE(h.ctx.missing_glyphs("Ж", FontId{}).empty());
    EXPECT_FALSE(h.ctx.take_fonts_changed());
    // The same glyphs again change nothing.
    h.ctx.set_extra_glyphs({U'Ж', U'Ж'});
    EXPECT_FALSE(h.ctx.take_fonts_changed());
}

}  // namespace
}  // namespace ondrel::gui
