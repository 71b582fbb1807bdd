#include <fstream>
#include <functional>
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
              (std::vector<std::string>{"default", "DejaVu Sans", "b", "a"}));
    EXPECT_EQ(d.find_family(FontFamily::Named, "x")->fonts, std::vector<std::string>{"b"});
    EXPECT_EQ(d.find_family(FontFamily::Named, "y"), nullptr);
    EXPECT_EQ(d.find_data("a")->face_index, 3U);
    EXPECT_EQ(d.font_data.size(), 6U);  // with the toolkit's four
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
        h.ctx.set_required_glyphs({U'λ'});
        // The atlas is in use: still the old one.
        EXPECT_FALSE(ui.ctx().missing_glyphs("Жλ", FontId{}).empty());
    });
    // A required character is in the atlas the next frame draws with; an
    // extra one comes from the background, which the kit call waits for.
    h.frame([&](Ui& ui) { EXPECT_TRUE(ui.ctx().missing_glyphs("λ", FontId{}).empty()); });
    h.ctx.build_fonts();
    EXPECT_TRUE(h.ctx.take_fonts_changed());
    EXPECT_TRUE(h.ctx.missing_glyphs("Жλ", FontId{}).empty());
    EXPECT_FALSE(h.ctx.take_fonts_changed());
    // The same glyphs again change nothing.
    h.ctx.set_extra_glyphs({U'Ж', U'Ж'});
    h.ctx.set_required_glyphs({U'λ', U'λ'});
    EXPECT_FALSE(h.ctx.take_fonts_changed());
    h.ctx.build_fonts();
    EXPECT_FALSE(h.ctx.take_fonts_changed());
}

// A bake started before the first frame is what that frame draws with, unless
// the fonts or the characters it needs changed since: then the frame bakes
// them as it would have.
TEST(Fonts, ABakeStartedAheadServesTheFirstFrameUnlessItsFontsChangedSince) {
    if (dejavu().empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Case {
        const char* name;
        std::function<void(Context&)> after;
        std::string_view drawn;
        float baked_at_40;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Context&) {}, "λ", 13.0F},
        {"another character",
         [](Context& ctx) {
             ctx.set_required_glyphs({U'λ', U'Ж'});
         },
         "λЖ", 13.0F},
        {"other sizes",
         [](Context& ctx) {
             FontDefinitions d = ctx.font_definitions();
             d.family_mut(FontFamily::Proportional).sizes = {20.0F};
             ctx.set_font_definitions(d);
         },
         "λ", 20.0F},
    };
    for (const Case& c : cases) {
        testing::Harness h;
        h.ctx.add_font("dejavu", FontData{dejavu(), 0, false}, std::vector{first});
        h.ctx.set_required_glyphs({U'λ'});
        h.ctx.bake_fonts_ahead();
        c.after(h.ctx);
        h.frame([&](Ui& ui) {
            EXPECT_TRUE(ui.ctx().missing_glyphs(c.drawn, FontId{}).empty()) << c.name;
            EXPECT_EQ(ui.ctx().baked_size(FontId{40.0F, FontFamily::Proportional, {}}),
                      c.baked_at_40)
                << c.name;
        });
    }
}

// The text a label put into the shape log.
std::string drawn_text(const Context& ctx) {
    for (const auto& layer : ctx.shape_log().layers()) {
        for (const auto& clipped : layer.shapes) {
            if (const auto* t = std::get_if<TextShape>(&clipped.shape))
                return std::string(ctx.shape_log().text(t->text));
        }
    }
    return {};
}

constexpr std::string_view box = "\x1A";

class OnDemand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (dejavu().empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        h.ctx.add_font("dejavu", FontData{dejavu(), 0, false}, std::vector{first});
        h.frame([](Ui&) {});
        h.ctx.build_fonts();
        h.ctx.repaint_scheduler()->clear();
    }
    // One frame drawing `text`; the atlas builds it meant are in the next.
    void draw(std::string_view text) {
        h.frame([&](Ui& ui) { ui.label(text); });
    }
    std::uint64_t builds() { return h.ctx.font_atlas_info().builds; }
    testing::Harness h;
};

TEST_F(OnDemand, ACharacterTheFamilyHasIsBakedBeforeTheNextFrame) {
    const auto before = builds();
    draw("Камера-2.pcap λ");
    // This frame could not draw them; it asked for another.
    EXPECT_EQ(builds(), before);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
    draw("Камера-2.pcap λ");
    EXPECT_TRUE(h.ctx.missing_glyphs("Камера λ", FontId{}).empty());
    EXPECT_EQ(drawn_text(h.ctx), "Камера-2.pcap λ");
    EXPECT_EQ(builds(), before + 1);
    EXPECT_EQ(h.ctx.font_atlas_info().on_demand, 6U);
    // Drawn again: nothing to do.
    draw("Камера-2.pcap λ");
    EXPECT_EQ(builds(), before + 1);
    // Another family's atlas is left alone (its font lacks Cyrillic anyway).
    EXPECT_FALSE(h.ctx.family_has_glyph(FontId{13.0F, FontFamily::Proportional, {}}, U'中'));
}

// A character met for the first time is baked off the UI thread: the frame
// drawn meanwhile shows the box and asks for nothing, and the end of the bake
// asks for the frame that draws it.
TEST_F(OnDemand, ACharacterMetIsBakedInTheBackgroundAndItsFrameAskedFor) {
    const auto text = [](Ui& ui) { ui.label("Жук λ"); };
    h.frame(text);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
    h.ctx.repaint_scheduler()->clear();
    const auto before = builds();
    h.frame([&](Ui& ui) {
        text(ui);
        EXPECT_EQ(ui.ctx().missing_glyphs("Жук λ", FontId{}).size(), 4U);
    });
    EXPECT_EQ(builds(), before) << "nothing is baked on the UI thread";
    h.ctx.build_fonts();
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
    EXPECT_EQ(builds(), before + 1);
    // The frame it asked for draws the text whole, and no other follows.
    EXPECT_EQ(h.frames_on_own(text), 1);
    EXPECT_TRUE(h.ctx.missing_glyphs("Жук λ", FontId{}).empty());
    EXPECT_EQ(drawn_text(h.ctx), "Жук λ");
}

TEST_F(OnDemand, WhatNoFontHasDrawsTheBoxAndIllFormedBytesDrawReplacementCharacters) {
    const auto before = builds();
    struct Case {
        std::string_view text;
        std::string shown;
        std::uint64_t builds;  // after the frame that met it and the next
    };
    const Case cases[] = {
        // An emoji beyond the 16-bit characters the atlas keeps, an ideograph
        // the font lacks: boxes, and no rebuild for either.
        {"a\xF0\x9F\x93\xB7"
         "b\xE4\xB8\xAD"
         "c",
         "a" + std::string(box) + "b" + std::string(box) + "c", before},
        // A lone continuation byte and a cut-off sequence: U+FFFD each, which
        // the font has and the next frame bakes.
        {"x\x80y\xE4\xB8", "x\uFFFDy\uFFFD", before + 1},
        {"\x1A", std::string(box), before + 1},
    };
    for (const Case& c : cases) {
        draw(c.text);
        draw(c.text);
        h.ctx.build_fonts();
        EXPECT_EQ(drawn_text(h.ctx), c.shown) << c.text;
        EXPECT_EQ(builds(), c.builds) << c.text;
    }
    EXPECT_TRUE(h.ctx.missing_glyphs("\xEF\xBF\xBD\x80", FontId{}).empty());
    // The box has ink room: it is as wide as a narrow letter.
    const float w = h.ctx.layout(box, FontId{}, TextWrap::None, 0.0F).size.x;
    EXPECT_GT(w, 4.0F);
    EXPECT_LT(w, 13.0F);
}

TEST_F(OnDemand, TheLeastRecentlyDrawnGiveWayAtTheLimit) {
    h.ctx.set_glyph_demand_limit(4);
    draw("ЖЗИЙ");
    draw("ЖЗИЙ");
    h.ctx.build_fonts();
    EXPECT_EQ(h.ctx.font_atlas_info().on_demand, 4U);
    // Two of them still shown, two new: the two not drawn any more go.
    draw("ЖЗ αβ");
    draw("ЖЗ αβ");
    h.ctx.build_fonts();
    EXPECT_TRUE(h.ctx.missing_glyphs("ЖЗαβ", FontId{}).empty());
    EXPECT_EQ(h.ctx.missing_glyphs("ИЙ", FontId{}).size(), 2U);
    EXPECT_EQ(h.ctx.font_atlas_info().on_demand, 4U);
    // More new ones in one frame than the limit allows while all four are on
    // screen: none is dropped, the newcomers wait, and waiting costs no build.
    draw("ЖЗαβ γδεζ");
    const auto builds_now = builds();
    for (int i = 0; i < 3; ++i) draw("ЖЗαβ γδεζ");
    h.ctx.build_fonts();
    EXPECT_EQ(builds(), builds_now);
    EXPECT_EQ(h.ctx.missing_glyphs("γδεζ", FontId{}).size(), 4U);
    EXPECT_TRUE(h.ctx.missing_glyphs("ЖЗαβ", FontId{}).empty());
    // Once the old text is gone they take its place.
    draw("γδεζ");
    draw("γδεζ");
    h.ctx.build_fonts();
    EXPECT_TRUE(h.ctx.missing_glyphs("γδεζ", FontId{}).empty());
}

TEST_F(OnDemand, AFloodOfDistinctCharactersCostsOneBuildAFrameAndStaysBounded) {
    h.ctx.set_glyph_demand_limit(64);
    // Every Cyrillic, Greek and Armenian letter, 30 new per frame.
    std::vector<std::string> lines;
    for (char32_t c = 0x0370; c < 0x0590; c += 30) {
        std::string line;
        for (char32_t k = c; k < c + 30; ++k) {
            line += static_cast<char>(0xC0 | (k >> 6));
            line += static_cast<char>(0x80 | (k & 0x3F));
        }
        lines.push_back(line);
    }
    for (const auto& line : lines) {
        const auto before = builds();
        draw(line);
        draw(line);
        EXPECT_LE(builds(), before + 1);
        EXPECT_LE(h.ctx.font_atlas_info().on_demand, 64U);
    }
}

}  // namespace
}  // namespace ondrel::gui
