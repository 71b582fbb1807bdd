#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/pdf/opentype.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::ecomp::testing {
std::span<const CatalogEntry> window_labels_entries();
std::span<const CatalogTranslation> window_labels_translations();
}  // namespace ondrel::ecomp::testing

namespace ondrel::ecomp {
namespace {

using gui::FontFamily;

const CatalogTables window_labels{testing::window_labels_entries(),
                                  testing::window_labels_translations()};

// English, then the nine translations.
std::vector<LanguageId> all_languages() {
    std::vector<LanguageId> out;
    for (std::uint8_t i = 0; i < 10; ++i) out.push_back(static_cast<LanguageId>(i));
    return out;
}

std::vector<std::string> family_fonts(const gui::Context& ctx, FontFamily family,
                                      std::string_view name = {}) {
    const auto* f = ctx.font_definitions().find_family(family, name);
    return f != nullptr ? f->fonts : std::vector<std::string>{};
}

// A line's width from the font file's own advances, as the atlas scales them:
// a size is the height from the hhea ascender to its descender. No kerning:
// the toolkit does not apply it either.
float advance_width(std::span<const std::uint8_t> file, std::uint32_t face_index,
                    std::string_view text, float size) {
    const auto face = pdf::read_face(file, face_index);
    EXPECT_TRUE(face.has_value());
    if (!face) return 0.0F;
    float units = 0.0F;
    for (const char32_t c : text::decode_utf8_code_points(text)) {
        const auto glyph = pdf::glyph_for(*face, c);
        EXPECT_TRUE(glyph.has_value()) << static_cast<std::uint32_t>(c);
        if (glyph) units += static_cast<float>(pdf::advance_width(*face, *glyph).value_or(0));
    }
    const auto hhea = pdf::find_table(*face, "hhea");
    EXPECT_TRUE(hhea && hhea->size() >= 8);
    if (!hhea || hhea->size() < 8) return 0.0F;
    const auto s16 = [&](std::size_t at) {
        return static_cast<std::int16_t>(((*hhea)[at] << 8U) | (*hhea)[at + 1]);
    };
    return units * size / static_cast<float>(s16(4) - s16(6));
}

// The em of a face in pixels when the atlas bakes it at `size`.
float em_pixels(std::span<const std::uint8_t> file, std::uint32_t face_index, float size) {
    const auto face = pdf::read_face(file, face_index);
    const auto hhea = face ? pdf::find_table(*face, "hhea") : std::nullopt;
    if (!hhea || hhea->size() < 8) return 0.0F;
    const auto s16 = [&](std::size_t at) {
        return static_cast<std::int16_t>(((*hhea)[at] << 8U) | (*hhea)[at + 1]);
    };
    return size * static_cast<float>(face->units_per_em) / static_cast<float>(s16(4) - s16(6));
}

float width(gui::Context& ctx, std::string_view text, const gui::FontId& font) {
    return ctx.layout(text, font, gui::TextWrap::None, 0.0F).size.x;
}

class KitFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        install_fonts(h.ctx);
        add_font_catalog(h.ctx, window_labels);
    }
    gui::testing::Harness h;
};

TEST_F(KitFonts, FamiliesKeepInterFirstAndCjkLast) {
    const std::string pixel = std::string(kUiFallbackPrefix) + "default";
    const std::string dejavu = std::string(kUiFallbackPrefix) + "DejaVu Sans";
    EXPECT_EQ(
        family_fonts(h.ctx, FontFamily::Proportional),
        (std::vector<std::string>{"ecomp-inter-regular", "default", "DejaVu Sans", "ecomp-cjk"}));
    EXPECT_EQ(family_fonts(h.ctx, FontFamily::Monospace),
              (std::vector<std::string>{"Hack", "DejaVu Sans Mono", "ecomp-cjk"}));
    EXPECT_EQ(family_fonts(h.ctx, FontFamily::Named, kEmphasisFamily),
              (std::vector<std::string>{"ecomp-inter-emphasis", pixel, dejavu, "ecomp-cjk"}));
    EXPECT_EQ(family_fonts(h.ctx, FontFamily::Named, kButtonFamily),
              (std::vector<std::string>{"ecomp-inter-button", pixel, dejavu, "ecomp-cjk"}));
    // The fallbacks are copies of the toolkit's default fonts.
    const auto* copy = h.ctx.font_definitions().find_data(pixel);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->builtin_default);
    EXPECT_EQ(h.ctx.font_definitions().find_data(dejavu)->bytes.data(),
              h.ctx.font_definitions().find_data("DejaVu Sans")->bytes.data());
}

// Symbols Inter lacks still draw in every family: through the toolkit's
// default faces behind it (copied into button and heading text).
TEST_F(KitFonts, SymbolsAndTheReplacementCharacterComeFromTheDefaultFaces) {
    for (const auto& font : kit_font_families(13.0F)) {
        for (const char32_t c : {U'\uFFFD', U'✓', U'⚠', U'■', U'│'}) {
            EXPECT_TRUE(h.ctx.family_has_glyph(font, c)) << static_cast<std::uint32_t>(c);
        }
    }
}

TEST_F(KitFonts, TheCjkFaceIsTheSimplifiedChineseOneOfTheCollection) {
    const auto data = cjk_font_data();
    ASSERT_TRUE(data.has_value());
    ASSERT_GT(pdf::count_faces(data->bytes).value_or(0), 1U);
    const auto face = pdf::read_face(data->bytes, data->face_index);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(pdf::postscript_name(*face), "NotoSansCJKsc-Regular");
    const auto* in_atlas = h.ctx.font_definitions().find_data(kCjkFont);
    ASSERT_NE(in_atlas, nullptr);
    EXPECT_EQ(in_atlas->face_index, data->face_index);
    // Referenced in place, never copied.
    EXPECT_EQ(in_atlas->bytes.data(), data->bytes.data());
}

TEST_F(KitFonts, TextStylesDrawInTheirWeights) {
    // Each weight has its own advances, so a width tells which face drew it.
    struct Case {
        gui::TextStyle style;
        float weight;
    };
    for (const Case c : {Case{gui::TextStyle::Body, 400.0F}, Case{gui::TextStyle::Button, 500.0F},
                         Case{gui::TextStyle::Heading, 600.0F}}) {
        for (const gui::Theme theme : {gui::Theme::Dark, gui::Theme::Light}) {
            const gui::FontId font = h.ctx.style_of(theme)->font_for(c.style);
            const std::string_view text = "Maximize the window";
            const gui::FontData inter = inter_font_data(c.weight);
            EXPECT_NEAR(width(h.ctx, text, font), advance_width(inter.bytes, 0, text, font.size),
                        0.02F)
                << "weight " << c.weight;
            // Sizes stay as the style had them.
            EXPECT_EQ(font.size, gui::Style::dark().font_for(c.style).size);
        }
    }
    EXPECT_EQ(inter_font_data(450.0F).bytes.data(), inter_font_data(400.0F).bytes.data());
    EXPECT_EQ(inter_font_data(700.0F).bytes.data(), inter_font_data(600.0F).bytes.data());
}

TEST(KitTextStyles, OnlyTheStylesThatExistChange) {
    gui::Style style = gui::Style::dark();
    std::erase_if(style.text_styles,
                  [](const auto& entry) { return entry.first == gui::TextStyle::Heading; });
    set_kit_text_styles(style);
    EXPECT_EQ(style.text_style(gui::TextStyle::Heading), nullptr);
    EXPECT_EQ(style.font_for(gui::TextStyle::Button).name, kButtonFamily);
    EXPECT_EQ(style.font_for(gui::TextStyle::Body).family, FontFamily::Proportional);
}

TEST(KitTextStyles, HeadingFontFollowsOverrideThenHeadingThenBody) {
    gui::Style style = gui::Style::dark();
    set_kit_text_styles(style);
    EXPECT_EQ(heading_font_id(style, 20.0F),
              (gui::FontId{20.0F, FontFamily::Named, std::string(kEmphasisFamily)}));
    style.override_font_id = gui::FontId{9.0F, FontFamily::Monospace, {}};
    EXPECT_EQ(heading_font_id(style, 16.0F), (gui::FontId{16.0F, FontFamily::Monospace, {}}));
    style.override_font_id.reset();
    std::erase_if(style.text_styles,
                  [](const auto& entry) { return entry.first == gui::TextStyle::Heading; });
    EXPECT_EQ(heading_font_id(style, 15.5F), (gui::FontId{15.5F, FontFamily::Proportional, {}}));
    style.text_styles.clear();
    EXPECT_EQ(heading_font_id(style, 11.0F), (gui::FontId{11.0F, FontFamily::Proportional, {}}));
}

// Every text of every language, in every family the kit draws with, has its
// glyphs in the atlas once that language is active.
TEST_F(KitFonts, EveryCatalogTextOfEveryLanguageHasItsGlyphs) {
    const CatalogTables catalogs[] = {{kit_catalog_entries(), kit_catalog_translations()},
                                      window_labels};
    for (const LanguageId language : all_languages()) {
        set_language(h.ctx, language);
        h.frame([](gui::Ui&) {});
        for (const auto& catalog : catalogs) {
            const CatalogRef ref{catalog.entries, catalog.translations, language};
            for (const auto& entry : catalog.entries) {
                const std::string_view text = ref.lookup(entry.key);
                for (const auto& font : kit_font_families(12.5F)) {
                    auto missing = h.ctx.missing_glyphs(text, font);
                    std::erase(missing, kPlayTriangle);
                    EXPECT_TRUE(missing.empty())
                        << "\"" << text << "\" in " << static_cast<int>(language) << " misses U+"
                        << std::hex << static_cast<std::uint32_t>(missing.front());
                }
            }
        }
    }
}

TEST_F(KitFonts, CjkLabelsDrawThroughTheCjkFallbackInEveryFamilyAtTheLatinSize) {
    set_language(h.ctx, LanguageId::ChineseSimplified);
    const auto cjk = cjk_font_data();
    ASSERT_TRUE(cjk.has_value());
    const auto hack = h.ctx.font_definitions().find_data("Hack");
    ASSERT_NE(hack, nullptr);
    struct Case {
        gui::FontId font;
        std::span<const std::uint8_t> first_face;
    };
    const auto families = kit_font_families(14.0F);
    const Case cases[] = {{families[0], inter_font_data(400.0F).bytes},
                          {families[1], hack->bytes},
                          {families[2], inter_font_data(600.0F).bytes},
                          {families[3], inter_font_data(500.0F).bytes}};
    for (const Case& c : cases) {
        EXPECT_TRUE(h.ctx.missing_glyphs("关闭", c.font).empty());
        // An ideograph is one em wide. Sized by its line height it would be a
        // sixth narrower than the family's em; matched by x-height it is the
        // Latin em within a few percent.
        const float ideograph = width(h.ctx, "最小化", c.font) / 3.0F;
        const float latin_em = em_pixels(c.first_face, 0, 14.0F);
        const float unmatched = em_pixels(cjk->bytes, cjk->face_index, 14.0F);
        EXPECT_LT(unmatched, latin_em * 0.87F);
        EXPECT_NEAR(ideograph / latin_em, 1.0F, 0.05F) << static_cast<int>(c.font.family);
        std::printf("CJK in family %d: drawn %.3f times its line-height size, %.3f Latin ems\n",
                    static_cast<int>(c.font.family), static_cast<double>(ideograph / unmatched),
                    static_cast<double>(ideograph / latin_em));
    }
    // An ideograph no catalog text uses waits until text meets it.
    const gui::FontId body = kit_font_families(14.0F).front();
    EXPECT_TRUE(h.ctx.family_has_glyph(body, U'龘'));
    EXPECT_FALSE(h.ctx.missing_glyphs("龘", body).empty());
}

// Ideographs are rasterised at a few sizes over all families and scaled for
// the rest, across families whose Latin faces differ: at every baked size of
// every family an ideograph stays one Latin em wide.
TEST_F(KitFonts, IdeographsKeepTheLatinEmAtEveryBakedSize) {
    const std::string_view ideographs = "最小化";  // in the window labels' catalog
    h.ctx.build_fonts();
    for (const auto& family : h.ctx.font_definitions().families) {
        const gui::FontData* first = h.ctx.font_definitions().find_data(family.fonts.front());
        ASSERT_NE(first, nullptr);
        for (const float size : family.sizes) {
            const gui::FontId font{size, family.family, family.name};
            ASSERT_TRUE(h.ctx.missing_glyphs(ideographs, font).empty()) << family.name << size;
            const float ideograph = width(h.ctx, ideographs, font) / 3.0F;
            const float latin_em = em_pixels(first->bytes, first->face_index, size);
            EXPECT_NEAR(ideograph / latin_em, 1.0F, 0.05F)
                << static_cast<int>(family.family) << " " << family.name << " " << size;
        }
    }
}

// User text in any script: whatever a font of the family has is in the atlas
// after at most one rebuild; what none has draws the box.
TEST_F(KitFonts, TextInAnyScriptIsBakedInEveryFamilyWithinOneRebuild) {
    const std::string_view texts[] = {
        "前门摄像头 · 主码流",        // Chinese
        "カメラの設定を開く",         // Japanese
        "카메라 연결 실패",           // Korean
        "Камера-2.pcap",              // Cyrillic
        "Κάμερα εισόδου",             // Greek
        "٠١٢٣٤٥٦٧٨٩ 0123456789",      // Arabic-Indic and European digits
        "rtsp \xF0\x9F\x93\xB7 cam",  // an emoji no kit font has
        "bad \xFF byte",              // not UTF-8: U+FFFD
    };
    const auto families = kit_font_families(12.5F);
    const auto draw = [&](gui::Ui& ui) {
        for (const auto& font : families) {
            for (const auto text : texts) {
                ui.label_styled(text, font, gui::Color32::from_hex(0xF4F5FA), gui::TextWrap::None);
            }
        }
    };
    h.frame(draw);
    const auto builds = h.ctx.font_atlas_info().builds;
    h.ctx.build_fonts();
    EXPECT_EQ(h.ctx.font_atlas_info().builds, builds + 1);
    h.frame(draw);
    h.ctx.build_fonts();
    EXPECT_EQ(h.ctx.font_atlas_info().builds, builds + 1) << "settled";

    std::size_t boxes = 0;
    for (const auto& font : families) {
        for (const auto text : texts) {
            auto missing = h.ctx.missing_glyphs(text::decode_utf8_lossy(text), font);
            std::erase_if(missing, [&](char32_t c) { return !h.ctx.family_has_glyph(font, c); });
            EXPECT_TRUE(missing.empty())
                << text << " misses U+" << std::hex << static_cast<std::uint32_t>(missing.front());
        }
    }
    // The shape log: the emoji is the box, the bad byte U+FFFD, every letter
    // of the covered scripts itself.
    for (const auto& line : h.ctx.shape_log().describe()) {
        if (line.find("rtsp") != std::string::npos) {
            EXPECT_NE(line.find("rtsp \x1A cam"), std::string::npos) << line;
            ++boxes;
        }
        if (line.find("bad") != std::string::npos) {
            EXPECT_NE(line.find("bad \xEF\xBF\xBD byte"), std::string::npos) << line;
        }
        if (line.find("Камера") != std::string::npos || line.find("前门") != std::string::npos) {
            EXPECT_EQ(line.find('\x1A'), std::string::npos) << line;
        }
    }
    EXPECT_EQ(boxes, families.size());
    // Every family has the ideographs, Cyrillic and Greek; Hangul comes from
    // the CJK face too.
    for (const auto& font : families) {
        for (const char32_t c : {U'门', U'カ', U'카', U'Ж', U'Κ'})
            EXPECT_TRUE(h.ctx.family_has_glyph(font, c)) << static_cast<std::uint32_t>(c);
    }

    // A language switch still bakes its catalog, and keeps what text met.
    set_language(h.ctx, LanguageId::Korean);
    h.frame(draw);
    EXPECT_TRUE(h.ctx.missing_glyphs("닫기", families.front()).empty());
    EXPECT_TRUE(h.ctx.missing_glyphs("前门摄像头", families.front()).empty());
}

// Start-up bakes the saved language's characters before the first frame and
// leaves the other languages to the background; a language picked before the
// background is done still draws its first frame whole.
TEST_F(KitFonts, TheFirstFrameHasTheSavedLanguageAndAnEarlySwitchItsOwn) {
    const CatalogRef ja{window_labels.entries, window_labels.translations, LanguageId::Japanese};
    const CatalogRef ko{window_labels.entries, window_labels.translations, LanguageId::Korean};
    const auto missing = [&](gui::Ui& ui, const CatalogRef& ref) {
        std::size_t count = 0;
        for (const auto& entry : window_labels.entries) {
            auto lacking = ui.ctx().missing_glyphs(ref.lookup(entry.key), gui::FontId{});
            std::erase(lacking, kPlayTriangle);
            count += lacking.size();
        }
        return count;
    };
    set_language(h.ctx, LanguageId::Japanese);
    // Inside a frame the atlas is the one the frame draws with.
    h.frame([&](gui::Ui& ui) {
        EXPECT_EQ(missing(ui, ja), 0U);
        EXPECT_GT(missing(ui, ko), 0U) << "Korean is left to the background";
    });
    set_language(h.ctx, LanguageId::Korean);
    h.frame([&](gui::Ui& ui) { EXPECT_EQ(missing(ui, ko), 0U); });
    h.ctx.build_fonts();
    h.frame([&](gui::Ui& ui) {
        EXPECT_EQ(missing(ui, ja), 0U);
        EXPECT_EQ(missing(ui, ko), 0U);
    });
}

// Every catalog text of every language is baked once the background bake
// after start-up is done: picking one then draws its first frame without
// rebuilding the atlas, whichever comes first.
TEST_F(KitFonts, PickingAnyLanguageAfterStartUpNeedsNoRebuild) {
    h.frame([](gui::Ui&) {});
    h.ctx.build_fonts();
    (void)h.ctx.take_fonts_changed();
    const auto builds = h.ctx.font_atlas_info().builds;
    const CatalogTables catalogs[] = {{kit_catalog_entries(), kit_catalog_translations()},
                                      window_labels};
    for (const LanguageId language :
         {LanguageId::Korean, LanguageId::Japanese, LanguageId::ChineseTraditional,
          LanguageId::Russian, LanguageId::ChineseSimplified, LanguageId::German,
          LanguageId::English}) {
        set_language(h.ctx, language);
        EXPECT_FALSE(h.ctx.take_fonts_changed()) << static_cast<int>(language);
        h.frame([](gui::Ui&) {});
        for (const auto& catalog : catalogs) {
            const CatalogRef ref{catalog.entries, catalog.translations, language};
            for (const auto& entry : catalog.entries) {
                auto missing = h.ctx.missing_glyphs(ref.lookup(entry.key), gui::FontId{});
                std::erase(missing, kPlayTriangle);
                EXPECT_TRUE(missing.empty()) << ref.lookup(entry.key);
            }
        }
        EXPECT_EQ(h.ctx.font_atlas_info().builds, builds) << static_cast<int>(language);
    }
    const auto glyphs = catalog_glyphs(std::array{window_labels}, LanguageId::Japanese);
    EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), U'閉'), glyphs.end());
    EXPECT_TRUE(catalog_glyphs(std::array{window_labels}, LanguageId::English).empty());
    const auto all = all_catalog_glyphs(std::array{window_labels});
    for (const char32_t c : {U'閉', U'닫', U'З'})
        EXPECT_NE(std::find(all.begin(), all.end(), c), all.end()) << static_cast<int>(c);
}

TEST_F(KitFonts, TheKitSizesAreBaked) {
    h.ctx.build_fonts();
    for (const float size : {9.0F, 12.5F, 18.0F}) {
        EXPECT_EQ(h.ctx.baked_size(gui::FontId{size, FontFamily::Proportional, {}}), size);
    }
    EXPECT_EQ(h.ctx.baked_size(gui::FontId{12.0F, FontFamily::Monospace, {}}), 12.0F);
    EXPECT_EQ(h.ctx.baked_size(gui::FontId{12.5F, FontFamily::Named, std::string(kButtonFamily)}),
              12.5F);
    EXPECT_EQ(h.ctx.baked_size(gui::FontId{15.5F, FontFamily::Named, std::string(kEmphasisFamily)}),
              15.5F);
    // An unknown family draws with the proportional one.
    EXPECT_EQ(h.ctx.baked_size(gui::FontId{18.0F, FontFamily::Named, "nowhere"}), 18.0F);
    const auto info = h.ctx.font_atlas_info();
    EXPECT_GT(info.baked_fonts, 20U);
    EXPECT_EQ(info.texture_bytes, std::size_t(info.texture_width) * info.texture_height);
}

TEST(PlayTriangle, IsAPathInTheGlyphBox) {
    gui::testing::Harness h;
    const gui::Rect row{{10.0F, 20.0F}, {200.0F, 34.0F}};
    h.frame([&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        paint_play_triangle(p, 50.0F, row, 14.0F, gui::Color32::from_hex(0xF4F5FA));
        // Off the clip: nothing.
        paint_play_triangle(p, 5000.0F, row, 14.0F, gui::Color32::from_hex(0xF4F5FA));
    });
    const auto lines = h.ctx.shape_log().describe();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("path", 0), 0U) << lines[0];
    const auto& shape = h.ctx.shape_log().layers()[0].shapes[0].shape;
    const auto* path = std::get_if<gui::PathShape>(&shape);
    ASSERT_NE(path, nullptr);
    const auto points = h.ctx.shape_log().points(path->points);
    ASSERT_EQ(points.size(), 3U);
    const float advance = play_triangle_advance(14.0F);
    for (const auto& pt : points) {
        EXPECT_GT(pt.x, 50.0F);
        EXPECT_LT(pt.x, 50.0F + advance);
        EXPECT_GE(pt.y, row.min.y);
        EXPECT_LE(pt.y, row.max.y);
    }
    // Pointing right, centred on the row.
    EXPECT_FLOAT_EQ(points[1].y, 27.0F);
    EXPECT_GT(points[1].x, points[0].x);
}

}  // namespace
}  // namespace ondrel::ecomp
